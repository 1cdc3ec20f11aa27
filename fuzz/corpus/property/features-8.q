A[] Boss.Over imply now - Boss.y >= 6
