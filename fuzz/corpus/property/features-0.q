E<> Boss.Halt
