E<> W0.Tell and W1.Tell
