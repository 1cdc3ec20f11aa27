// The example models and their query files: every model reads and type checks without a
// message, and every property of its query file parses and type checks against it and says,
// on its line, which verdict it must get ("// expect true" or "// expect false").

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "parser/parser.h"
#include "parser/tests/property_checker.h"

namespace Quill {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string describe(const std::vector<error_t>& list) {
  std::ostringstream out;
  for (const error_t& e : list) out << e << "\n";
  return out.str();
}

TEST(ExampleModels, ModelsAndQueriesCheckAndEveryPropertyStatesItsVerdict) {
  const std::string dir = std::string(std::getenv("ZK_SOURCE_DIR")) + "/examples/";
  for (const char* name : {"fischer", "train-gate", "csmacd", "features"}) {
    SCOPED_TRACE(name);
    TimedAutomataSystem system;
    ErrorHandler modelErrors;
    const std::string model = readFile(dir + name + ".xml");
    ASSERT_FALSE(model.empty());
    EXPECT_TRUE(parseXMLBuffer(model.c_str(), &modelErrors, &system, true));
    EXPECT_EQ(describe(modelErrors.getErrors()) + describe(modelErrors.getWarnings()), "");

    const std::string queries = readFile(dir + name + ".q");
    ErrorHandler queryErrors;
    test::PropertyChecker builder(system, queryErrors);
    EXPECT_EQ(parsePropertyText(queries.c_str(), &builder, &queryErrors), 0);
    EXPECT_EQ(describe(queryErrors.getErrors()), "");

    std::vector<std::string> lines;
    std::istringstream in(queries);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    size_t verdicts = 0;
    for (const std::string& line : lines) {
      if (line.find("// expect true") != std::string::npos ||
          line.find("// expect false") != std::string::npos) {
        ++verdicts;
      }
    }
    EXPECT_EQ(builder.lines.size(), verdicts) << "a property without a verdict, or the reverse";
    for (int32_t line : builder.lines) {
      ASSERT_GE(line, 1);
      ASSERT_LE(static_cast<size_t>(line), lines.size());
      const std::string& text = lines[static_cast<size_t>(line) - 1];
      EXPECT_NE(text.find("// expect "), std::string::npos) << "line " << line << ": " << text;
    }
  }
}

}  // namespace
}  // namespace Quill
