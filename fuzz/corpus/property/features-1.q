A[] Boss.Halt imply total == 4 and finished == 2
