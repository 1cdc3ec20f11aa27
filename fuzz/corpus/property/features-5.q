A[] W0.Busy and Boss.Wait imply W0.x - Boss.y >= 0
