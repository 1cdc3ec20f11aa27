/* The model with every language construct (features.xml). After each property, on its line,
   its expected verdict ("expect true" or "expect false") and the reason. */

E<> Boss.Halt                           // expect true: four jobs, two reports, the broadcast
A[] Boss.Halt imply total == 4 and finished == 2   // expect true: both tallies end at 2
A[] Boss.Halt imply jobs == 4           // expect true: each worker needs two jobs
E<> W0.Busy and W1.Busy                 // expect true: W0 may use its full 2 time units
E<> W0.Busy and W0.x > 2                // expect false: the invariant of Busy
A[] W0.Busy and Boss.Wait imply W0.x - Boss.y >= 0  // expect true: x and y start together, y restarts later
E<> W0.Tell and W1.Tell                 // expect false: while one worker is in a committed location the other cannot move
A[] Boss.Over imply W0.Off and W1.Off   // expect true: the broadcast takes both finished workers along
A[] Boss.Over imply now - Boss.y >= 6   // expect true: the fourth job goes out no earlier than 6
E<> deadlock                            // expect true: everything stops once the boss halts
A[] deadlock imply Boss.Halt            // expect true: until then a job, a wait or a report is pending
W0.Busy --> W0.Tell                     // expect true: the invariant of Busy forces the worker on
