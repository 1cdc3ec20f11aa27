A[] deadlock imply Boss.Halt
