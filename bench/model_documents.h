// Model documents for the benchmarks, generated for a given number of processes: the
// train-gate controller (one Train instance per train and the Gate), Fischer's mutual
// exclusion protocol and the CSMA/CD bus protocol (one Station per process and the Bus). All
// are XML documents as the server receives them.
#pragma once

#include <string>

namespace bench {

// The Gate keeps the trains in a first-in, first-out queue whose front holds the crossing. With
// two trains, train 0 approaches a free gate and is queued: list starts with 0, len is 1. Train 1
// then approaches, is queued behind it and gets stop[1]. When train 0 leaves, dequeue moves 1 to
// the front and the gate sends go[1]. There must be at least one train, since id_t ranges over 0
// to N-1.
inline std::string trainGate(int trains) {
  // Stopping is committed, so no time passes between a train's approach, which resets x, and its
  // stop signal; the signal arrives at x = 0, within the guard x <= 10. In dequeue, len drops
  // first, the rest shifts down and the freed slot is set to 0: list 2, 0, 1 with len 3 becomes 0,
  // 1, 0 with len 2. Clearing the slot keeps equal queues equal as states. The functions stand in
  // CDATA because they contain a bare less-than sign, which the labels write as an entity.
  std::string text =
      "<nta><declaration>const int N = " + std::to_string(trains) +
      ";\ntypedef int[0,N-1] id_t;\nchan appr[N], stop[N], leave[N];\nurgent chan go[N];\n"
      "</declaration>\n"
      "<template><name>Train</name><parameter>const id_t id</parameter>"
      "<declaration>clock x;</declaration>"
      "<location id=\"t0\"><name>Safe</name></location>"
      "<location id=\"t1\"><name>Appr</name><label kind=\"invariant\">x &lt;= 20</label></location>"
      "<location id=\"t2\"><name>Stop</name></location>"
      "<location id=\"t3\"><name>Start</name>"
      "<label kind=\"invariant\">x &lt;= 15</label></location>"
      "<location id=\"t4\"><name>Cross</name><label kind=\"invariant\">x &lt;= 5</label></location>"
      "<init ref=\"t0\"/>"
      "<transition><source ref=\"t0\"/><target ref=\"t1\"/>"
      "<label kind=\"synchronisation\">appr[id]!</label><label kind=\"assignment\">x = 0</label>"
      "</transition>"
      "<transition><source ref=\"t1\"/><target ref=\"t2\"/><label kind=\"guard\">x &lt;= 10</label>"
      "<label kind=\"synchronisation\">stop[id]?</label></transition>"
      "<transition><source ref=\"t1\"/><target ref=\"t4\"/><label kind=\"guard\">x &gt;= 10</label>"
      "<label kind=\"assignment\">x = 0</label></transition>"
      "<transition><source ref=\"t2\"/><target ref=\"t3\"/>"
      "<label kind=\"synchronisation\">go[id]?</label><label kind=\"assignment\">x = 0</label>"
      "</transition>"
      "<transition><source ref=\"t3\"/><target ref=\"t4\"/><label kind=\"guard\">x &gt;= 7</label>"
      "<label kind=\"assignment\">x = 0</label></transition>"
      "<transition><source ref=\"t4\"/><target ref=\"t0\"/><label kind=\"guard\">x &gt;= 3</label>"
      "<label kind=\"synchronisation\">leave[id]!</label></transition></template>\n"
      "<template><name>Gate</name><declaration><![CDATA[id_t list[N + 1]; int[0,N] len;\n"
      "void enqueue(id_t e) { list[len++] = e; }\n"
      "void dequeue() { int i = 0; len -= 1; while (i < len) { list[i] = list[i + 1]; i++; }"
      " list[i] = 0; }\n"
      "id_t front() { return list[0]; }\nid_t tail() { return list[len - 1]; }]]></declaration>"
      "<location id=\"g0\"><name>Free</name></location>"
      "<location id=\"g1\"><name>Occ</name></location>"
      "<location id=\"g2\"><name>Stopping</name><committed/></location><init ref=\"g0\"/>"
      "<transition><source ref=\"g0\"/><target ref=\"g1\"/><label kind=\"guard\">len &gt; 0</label>"
      "<label kind=\"synchronisation\">go[front()]!</label></transition>"
      "<transition><source ref=\"g0\"/><target ref=\"g1\"/><label kind=\"select\">e : id_t</label>"
      "<label kind=\"guard\">len == 0</label><label kind=\"synchronisation\">appr[e]?</label>"
      "<label kind=\"assignment\">enqueue(e)</label></transition>"
      "<transition><source ref=\"g1\"/><target ref=\"g2\"/><label kind=\"select\">e : id_t</label>"
      "<label kind=\"synchronisation\">appr[e]?</label>"
      "<label kind=\"assignment\">enqueue(e)</label></transition>"
      "<transition><source ref=\"g2\"/><target ref=\"g1\"/>"
      "<label kind=\"synchronisation\">stop[tail()]!</label></transition>"
      "<transition><source ref=\"g1\"/><target ref=\"g0\"/><label kind=\"select\">e : id_t</label>"
      "<label kind=\"guard\">e == front()</label><label kind=\"synchronisation\">leave[e]?</label>"
      "<label kind=\"assignment\">dequeue()</label></transition></template>\n<instantiation>";
  // Filled alongside text in the loop, because the instances and the system line belong in
  // different elements. Gate takes no parameters and is listed by its template name; being first,
  // it lets each train be added with a leading comma.
  std::string system = "system Gate";
  for (int i = 0; i < trains; ++i) {
    const std::string name = "Train" + std::to_string(i);
    // Arguments run from 0 to trains - 1, the range of id_t. For two trains this gives Train0 =
    // Train(0) and Train1 = Train(1), and the system line becomes "system Gate, Train0, Train1".
    text += name + " = Train(" + std::to_string(i) + ");\n";
    system += ", " + name;
  }
  // Closes the instantiation element that the long literal above left open.
  return text + "</instantiation><system>" + system + ";</system></nta>\n";
}

// A process that sees id == 0 has at most k = 2 time units in req to write its own number, then
// has to wait strictly longer than 2 before it tests id again. Suppose P1 and P2 both enter req at
// time 0, P1 writes at 0 and P2 at 2. P1 can test only after time 2, finds id == 2 and stays out;
// P2 enters cs once more than 2 units have passed since its own write.
inline std::string fischer(int processes) {
  // The value 0 of id means that no process has claimed the section, which is why pid_t starts at
  // 1 while id ranges from 0. The guard x > k has to stay strict: with x >= k, a process could
  // test id at the same instant at which another still writes it.
  std::string text = "<nta><declaration>const int N = " + std::to_string(processes) +
                     ";\nconst int k = 2;\ntypedef int[1,N] pid_t;\nint[0,N] id;</declaration>"
                     "<template><name>P</name><parameter>const pid_t pid</parameter>"
                     "<declaration>clock x;</declaration>"
                     "<location id=\"A\"><name>idle</name></location>"
                     "<location id=\"R\"><name>req</name>"
                     "<label kind=\"invariant\">x &lt;= k</label></location>"
                     "<location id=\"W\"><name>wait</name></location>"
                     "<location id=\"C\"><name>cs</name></location><init ref=\"A\"/>"
                     "<transition><source ref=\"A\"/><target ref=\"R\"/>"
                     "<label kind=\"guard\">id == 0</label>"
                     "<label kind=\"assignment\">x = 0</label></transition>"
                     "<transition><source ref=\"R\"/><target ref=\"W\"/>"
                     "<label kind=\"assignment\">x = 0, id = pid</label></transition>"
                     "<transition><source ref=\"W\"/><target ref=\"R\"/>"
                     "<label kind=\"guard\">id == 0</label>"
                     "<label kind=\"assignment\">x = 0</label></transition>"
                     "<transition><source ref=\"W\"/><target ref=\"C\"/>"
                     "<label kind=\"guard\">x &gt; k &amp;&amp; id == pid</label></transition>"
                     "<transition><source ref=\"C\"/><target ref=\"A\"/>"
                     "<label kind=\"assignment\">id = 0</label></transition>"
                     "</template><instantiation>";
  std::string system = "system ";
  // Counts from 1 so that each argument lies in pid_t; a process numbered 0 could not be told from
  // a free section.
  for (int k = 1; k <= processes; ++k) {
    text += "P" + std::to_string(k) + " = P(" + std::to_string(k) + ");\n";
    // No fixed process heads this list, so the first name goes without a comma: "system P1, P2"
    // for two processes. At least one process is needed for the line to name anything.
    system += (k > 1 ? ", P" : "P") + std::to_string(k);
  }
  return text + "</instantiation><system>" + system + ";</system></nta>";
}

// The bus protocol: stations start sending after a propagation delay, a second start within the
// collision window makes the bus broadcast a collision to every station, which then retries.
inline std::string csmaCd(int stations) {
  // The bus decides by its clock y, reset at the first begin. A second begin at y = 25 still meets
  // y < sigma = 26 and leads to Collision; from y = 26 on, the bus offers busy instead, which
  // sends a waiting station to Retry. Collision has to be left by cd before y reaches 26 again. A
  // station that is not disturbed stays in Start for exactly 808 units, since the invariant x <=
  // lambda and the guard x == lambda meet at that one value. In Retry it must act before x reaches
  // 52.
  std::string text =
      "<nta><declaration>const int lambda = 808;\nconst int sigma = 26;\n"
      "chan begin, end, busy;\nbroadcast chan cd;</declaration>"
      "<template><name>Bus</name><declaration>clock y;</declaration>"
      "<location id=\"b0\"><name>Idle</name></location>"
      "<location id=\"b1\"><name>Active</name></location>"
      "<location id=\"b2\"><name>Collision</name>"
      "<label kind=\"invariant\">y &lt; sigma</label></location><init ref=\"b0\"/>"
      "<transition><source ref=\"b0\"/><target ref=\"b1\"/>"
      "<label kind=\"synchronisation\">begin?</label><label kind=\"assignment\">y = 0</label>"
      "</transition>"
      "<transition><source ref=\"b1\"/><target ref=\"b0\"/>"
      "<label kind=\"synchronisation\">end?</label><label kind=\"assignment\">y = 0</label>"
      "</transition>"
      "<transition><source ref=\"b1\"/><target ref=\"b1\"/>"
      "<label kind=\"guard\">y &gt;= sigma</label><label kind=\"synchronisation\">busy!</label>"
      "</transition>"
      "<transition><source ref=\"b1\"/><target ref=\"b2\"/><label kind=\"guard\">y &lt; "
      "sigma</label>"
      "<label kind=\"synchronisation\">begin?</label><label kind=\"assignment\">y = 0</label>"
      "</transition>"
      "<transition><source ref=\"b2\"/><target ref=\"b0\"/><label kind=\"guard\">y &lt; "
      "sigma</label>"
      "<label kind=\"synchronisation\">cd!</label><label kind=\"assignment\">y = 0</label>"
      "</transition></template>"
      "<template><name>Station</name><declaration>clock x;</declaration>"
      "<location id=\"s0\"><name>Wait</name></location>"
      "<location id=\"s1\"><name>Start</name><label kind=\"invariant\">x &lt;= lambda</label>"
      "</location>"
      "<location id=\"s2\"><name>Retry</name><label kind=\"invariant\">x &lt; 2 * sigma</label>"
      "</location><init ref=\"s0\"/>"
      "<transition><source ref=\"s0\"/><target ref=\"s1\"/>"
      "<label kind=\"synchronisation\">begin!</label><label kind=\"assignment\">x = 0</label>"
      "</transition>"
      "<transition><source ref=\"s0\"/><target ref=\"s0\"/>"
      "<label kind=\"synchronisation\">cd?</label><label kind=\"assignment\">x = 0</label>"
      "</transition>"
      "<transition><source ref=\"s0\"/><target ref=\"s2\"/>"
      "<label kind=\"synchronisation\">busy?</label><label kind=\"assignment\">x = 0</label>"
      "</transition>"
      "<transition><source ref=\"s1\"/><target ref=\"s0\"/><label kind=\"guard\">x == "
      "lambda</label>"
      "<label kind=\"synchronisation\">end!</label><label kind=\"assignment\">x = 0</label>"
      "</transition>"
      "<transition><source ref=\"s1\"/><target ref=\"s2\"/><label kind=\"guard\">x &lt; "
      "sigma</label>"
      "<label kind=\"synchronisation\">cd?</label><label kind=\"assignment\">x = 0</label>"
      "</transition>"
      "<transition><source ref=\"s2\"/><target ref=\"s1\"/>"
      "<label kind=\"guard\">x &lt; 2 * sigma</label><label kind=\"synchronisation\">begin!</label>"
      "<label kind=\"assignment\">x = 0</label></transition>"
      "<transition><source ref=\"s2\"/><target ref=\"s2\"/>"
      "<label kind=\"synchronisation\">cd?</label><label kind=\"assignment\">x = 0</label>"
      "</transition>"
      "<transition><source ref=\"s2\"/><target ref=\"s2\"/>"
      "<label kind=\"synchronisation\">busy?</label><label kind=\"assignment\">x = 0</label>"
      "</transition></template><instantiation>";
  // Bus stands first, so each station can follow with a comma and the line is complete even for 0
  // stations.
  std::string system = "system Bus";
  for (int k = 1; k <= stations; ++k) {
    // Stations take no argument and differ in name alone, since no channel is indexed by station.
    // Names count from 1: S1, S2 and so on.
    text += "S" + std::to_string(k) + " = Station();\n";
    system += ", S" + std::to_string(k);
  }
  return text + "</instantiation><system>" + system + ";</system></nta>";
}

}  // namespace bench
