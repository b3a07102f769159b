#include "text/dos_wildcard.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

TEST(MatchesDosPattern, AsDosMatchesNames) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"FILE_ID.DIZ", "FILE_ID.DIZ", true},
      {"FILE_ID.DIZ", "file_id.diz", true},  // any letter case
      {"file_id.diz", "FILE_ID.DIZ", true},
      {"FILE_ID.DIZ", "FILE_ID.DI", false},
      {"FILE_ID.DIZ", "FILE_ID.DIZZ", false},
      {"*.NFO", "GROUP.NFO", true},
      {"*.NFO", "GROUP.NF", false},
      {"*.NFO", "NFO", false},  // no extension at all
      {"*.*", "README", true},  // a name without an extension
      {"*.*", "A.B", true},
      {"*", "README", true},  // only names without an extension
      {"*", "README.TXT", false},
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"README.*", "README", true},
      {"README.*", "README.1ST", true},
      {"README.*", "READMEX.TXT", false},
      {"README", "README.TXT", false},
      {"?TOP*.*", "XTOP10.ZIP", true},
      {"?TOP*.*", "TOP10.ZIP", false},  // '?' takes one character: here the T
      {"?TOP*.*", "ATOP", true},
      {"A?.ZIP", "A.ZIP", true},  // '?' takes the blank that pads the name
      {"A?.ZIP", "AB.ZIP", true},
      {"A?.ZIP", "ABC.ZIP", false},
      {"??.?", "AB.C", true},
      {"??.?", "AB.", true},
      {"??.?", "AB.CD", false},
      {"*.Z?P", "X.ZIP", true},
      {"*.Z?P", "X.ZAP", true},
      {"*.Z?P", "X.ZP", false},  // '?' pads at the end only, not in the middle
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
  }
}

}  // namespace
}  // namespace zolt
