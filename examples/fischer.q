/* Fischer's protocol (fischer.xml: four processes, k = 2). After each property, on its line,
   its expected verdict ("expect true" or "expect false") and the reason. */

E<> P1.cs                       // expect true: a process alone requests, writes id, waits and enters
E<> P1.cs and P2.wait           // expect true: P2 wrote id first, P1 overwrote it and entered
A[] not (P1.cs and P2.cs)       // expect true: mutual exclusion
// Whoever writes id after P1 saw it free does so within k of that moment, and P1 waits
// longer than k before it looks again: inside, P1 always finds its own identifier.
A[] P1.cs imply id == 1         // expect true: nobody overwrites id while P1 is inside
E<> P1.req and P1.x > 2         // expect false: the invariant x <= k ends every request
A[] not deadlock                // expect true: the last writer of id can always enter
P1.req --> P1.wait              // expect true: the invariant of req forces the move on
P1.req --> P1.cs                // expect false: wait has no invariant, P1 may stay there
