/* The CSMA/CD protocol (csmacd.xml: three stations, lambda = 808, sigma = 26). After each
   property, on its line, its expected verdict ("expect true" or "expect false") and the
   reason. */

E<> Bus.Collision                       // expect true: two stations begin within sigma
E<> S1.Transm and S1.x == 808           // expect true: a lone station sends its whole message
/* Two stations transmit together only between the second start and the collision signal,
   which takes every transmitting station off the bus. */
A[] (S1.Transm and S2.Transm) imply Bus.Collision   // expect true
A[] Bus.Collision imply Bus.y < 26      // expect true: the signal goes out within sigma
E<> S1.Retry and S1.x >= 52             // expect false: a retry happens within 2 sigma
A[] not deadlock                        // expect true: the bus or a station can always act
