A[] Boss.Over imply W0.Off and W1.Off
