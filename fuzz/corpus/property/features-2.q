A[] Boss.Halt imply jobs == 4
