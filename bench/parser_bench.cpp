// Reading and checking whole models: the train-gate controller with a growing number of
// trains, one template instance per train, as the server receives it.
#include <benchmark/benchmark.h>

#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"

namespace {

std::string trainGate(int trains) {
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
  std::string system = "system Gate";
  for (int i = 0; i < trains; ++i) {
    const std::string name = "Train" + std::to_string(i);
    text += name + " = Train(" + std::to_string(i) + ");\n";
    system += ", " + name;
  }
  return text + "</instantiation><system>" + system + ";</system></nta>\n";
}

void BM_parseXMLBuffer(benchmark::State& state) {
  const std::string document = trainGate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Quill::TimedAutomataSystem system;
    Quill::ErrorHandler handler;
    const bool ok = Quill::parseXMLBuffer(document.c_str(), &handler, &system, true);
    if (!ok) state.SkipWithError("the benchmark model has errors");
    benchmark::DoNotOptimize(system.getProcesses().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(BM_parseXMLBuffer)->Arg(2)->Arg(8)->Arg(32)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
