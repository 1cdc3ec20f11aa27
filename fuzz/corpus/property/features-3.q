E<> W0.Busy and W1.Busy
