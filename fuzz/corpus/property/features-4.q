E<> W0.Busy and W0.x > 2
