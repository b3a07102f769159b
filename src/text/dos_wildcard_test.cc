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
      {"*.Z?P", "X.ZP", false},     // '?' pads at the end only, not in the middle
      {"README", "README.", true},  // an empty extension is none
      {"README.", "README", true},
      {"A.B", "A.B.C", false},  // the extension is all after the first '.'
      {"*.B?C", "A.B.C", true},
      {"*.*", ".NFO", true},  // a name may be empty
      {"\x81.ZIP", "\x81.zip", true},
      {"\x81.ZIP", "\x9A.ZIP", true},         // u-umlaut, U-umlaut: code page 437's letters have a case
      {"\x8E*.*", "\x84RGER.TXT", true},      // A-umlaut, a-umlaut
      {"\x84?.\x99", "\x8E\x87.\x94", true},  // a-umlaut, c-cedilla; O-umlaut, o-umlaut
      {"\xA0.ZIP", "A.ZIP", false},           // a-acute has no capital in the code page: never A
      {"\xA0.ZIP", "\xB5.ZIP", false},        // nor the A-acute of other code pages
      {"\x85.ZIP", "\x8E.ZIP", false},        // a-grave is not a-umlaut
      {"A?.ZIP", "A*.ZIP", true},
      {"AB.ZIP", "A?.ZIP", false},  // a '?' in a name is no wildcard
      {"AB*", "A*", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
    DosPatternSet alone;
    alone.Add(c.pattern);
    EXPECT_EQ(alone.Matches(c.name), c.matches) << c.pattern << " alone in a set, against " << c.name;
  }
}

// A name matches a set when it matches one of its patterns, however the
// patterns share their first characters: a name that follows one pattern's
// characters may still match another's '?' or '*' at the same place.
TEST(DosPatternSet, MatchesANameThatMatchesAnyOfItsPatterns) {
  DosPatternSet set;
  for (const char* pattern : {"AB", "A?C", "A??.Z?P", "AB*.TXT", "*.NFO", "?TOP*.*", "README.*", "X?", "Q*"}) {
    set.Add(pattern);
  }
  struct Case {
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"ABC", true},  // A?C: AB leads to the other patterns only
      {"AB", true},       {"ab.", true},          {"ABD", false},         {"AXY.ZIP", true},
      {"A.ZAP", true},  // A??: both '?' take the blanks
      {"A.ZP", false},    {"ABCDEFGH.TXT", true}, {"ABCDEFGH.TX", false}, {"X", true},
      {"X.DOC", false},   {"QUIT", true},         {"Q.ANY", false},  // Q* has no extension
      {"XTOP.NFO", true}, {"TOP10.ZIP", false},   {"readme", true},       {"README.TXT.BAK", true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(set.Matches(c.name), c.matches) << c.name;
  EXPECT_FALSE(set.empty());
  EXPECT_TRUE(DosPatternSet().empty());
  EXPECT_FALSE(DosPatternSet().Matches("A.ZIP"));
}

}  // namespace
}  // namespace zolt
