/* The train-gate controller (train-gate.xml: six trains, one gate). After each property, on
   its line, its expected verdict ("expect true" or "expect false") and the reason. */

E<> Train0.Cross                        // expect true: a train alone approaches and crosses
E<> Train0.Cross and Train1.Stop        // expect true: Train1 approached while Train0 was let through
// While Train0 crosses, every other train can be queued and stopped.
E<> Train0.Cross and Train1.Stop and Train2.Stop and Train3.Stop and Train4.Stop and Train5.Stop  // expect true
A[] not (Train0.Cross and Train1.Cross) // expect true: the gate lets one train onto the bridge at a time
A[] not (Train2.Cross and Train5.Cross) // expect true: the same for another pair
A[] Gate.list[N] == 0                   // expect true: at most N trains queue, the last cell stays free
E<> Train0.Appr and Train0.x > 20       // expect false: the invariant of Appr
A[] not deadlock                        // expect true: the gate or a train can always move
Train0.Appr --> Train0.Cross            // expect true: the queue is served first come, first served
