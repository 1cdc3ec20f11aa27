A[] Boss.Halt = 4 and finished == 4
