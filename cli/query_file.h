// Query files: one property per line; "//" comments run to the end of the line, "/* */"
// comments may span lines, and lines left blank are skipped. Comments are blanked rather than
// cut, so that a column of a property is its column in the file. Lines may end with a carriage
// return and a newline.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct QueryLine {
  int32_t line;      // from 1
  std::string text;  // the whole line, comments replaced by blanks
};

struct QueryFile {
  std::vector<QueryLine> properties;  // the lines that hold more than blanks, in file order
  int32_t unterminatedComment = -1;   // line of a "/*" that is never closed; -1 when none
};

QueryFile splitQueries(std::string_view text);

// The line without the blanks around it, for showing the property.
std::string trimmed(const std::string& text);

}  // namespace cli
