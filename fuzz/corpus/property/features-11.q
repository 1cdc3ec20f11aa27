W0.Busy --> W0.Tell
