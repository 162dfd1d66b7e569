#include "record_scanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "test_dir.h"

// For the names of parameterised tests' failures.
namespace Scan {
void PrintTo(const Tier& tier, std::ostream* out) { *out << tier.name; }
}  // namespace Scan

namespace {

using RecordScanner::Tier;

std::string Record(const std::string& name, const std::string& postal) {
  return "\"" + name + "\",\"" + postal + "\",\"03\",\"x,\r\ny\"\r\n";
}

// Whole records of many lengths, so that their quotes fall at every place of a block.
std::string WholeRecords(int count) {
  std::string run;
  for (int i = 0; i < count; ++i)
    run += Record("n" + std::to_string(i % 7), std::string(i % 70, '1'));
  return run;
}

struct ScanCase {
  const char* what;
  std::string file;
  std::string key;                    // as stored
  std::optional<std::string> postal;  // of the record found
};

// The postal code of the record a search with this tier and buffer finds, if any.
std::optional<std::string> PostalFound(const std::string& key, const Tier& tier, size_t buffer) {
  FileIo::Reader file;
  EXPECT_TRUE(file.Open(AddressFile::kFileName));
  const auto found = RecordScanner::FindLast(file, key, {tier, buffer});
  return found ? std::optional(found->PostalCode) : std::nullopt;
}

// Each test runs with every tier this processor runs, each a test of its own, so that a tier's
// failure hides no other's.
class EveryTier : public InTempDir, public ::testing::WithParamInterface<Tier> {};

INSTANTIATE_TEST_SUITE_P(Scanner, EveryTier, ::testing::ValuesIn(RecordScanner::SupportedTiers()),
                         [](const auto& info) { return std::string(info.param.name); });

// And the same through buffers small, odd and as a search's own.
struct Reading {
  Tier tier;
  size_t buffer;
};

void PrintTo(const Reading& reading, std::ostream* out) {
  *out << reading.tier.name << ", buffer " << reading.buffer;
}

std::vector<Reading> EveryReading() {
  std::vector<Reading> readings;
  for (const Tier& tier : RecordScanner::SupportedTiers()) {
    for (const size_t buffer : {size_t{1}, size_t{63}, size_t{200}, RecordScanner::kBufferSize}) {
      readings.push_back({tier, buffer});
    }
  }
  return readings;
}

class EveryTierAndBuffer : public InTempDir, public ::testing::WithParamInterface<Reading> {};

INSTANTIATE_TEST_SUITE_P(Scanner, EveryTierAndBuffer, ::testing::ValuesIn(EveryReading()),
                         [](const auto& info) {
                           return std::string(info.param.tier.name) + "_buffer_" +
                                  std::to_string(info.param.buffer);
                         });

// Every tier, through buffers small and large, finds what the careful path alone must find.
TEST_P(EveryTierAndBuffer, FindsTheSameRecord) {
  const std::string run = WholeRecords(200);
  // A start of the file where a key's first two bytes are common and its later ones are not, so
  // that the search looks for its names by a later pair.
  std::string ab;
  for (int i = 0; i < 40; ++i) ab += Record("ab", std::string(i % 5, '1'));
  const std::vector<ScanCase> cases = {
      {"a clean run", run + Record("k", "last") + run, "k", "last"},
      {"the last record of the file", run + Record("k", "last"), "k", "last"},
      {"no final line end", run + "\"k\",\"last\",\"\",\"\"", "k", "last"},
      {"a cut-off record after the match", run + Record("k", "1") + "\"k\",\"2\",\"", "k", "1"},
      {"a quote inside a field, then the next record",
       run + "\"a\",\"x\"y\",\"\",\"\"\r\n" + Record("k", "after") + run, "k", "after"},
      {"a match inside a record that does not parse",
       run + "\"a\",\"x\"y,\"k\",\"1\",\"\",\"\"\r\n" + run, "k", std::nullopt},
      {"a two-field record is skipped", run + "\"k\",\"1\"\r\n" + Record("k", "2") + run, "k", "2"},
      {"an empty line between records", run + "\r\n" + Record("k", "1") + run, "k", "1"},
      {"a name longer than the key", run + Record("kk", "1") + run, "k", std::nullopt},
      {"a later name of the key's length that is not the key",
       run + Record("kya", "1") + Record("kyb", "2") + run, "kya", "1"},
      {"the empty name", run + Record("", "e") + run, "", "e"},
      {"another form of the first character", run + Record("\xfa\x5c", "ibm") + run, "\xed\x40",
       "ibm"},
      {"another form of the second character", run + Record("a\xfa\x5c", "ibm") + run, "a\xed\x40",
       "ibm"},
      {"another form of a later character", run + Record("ab\xfa\x5c", "ibm") + run, "ab\xed\x40",
       "ibm"},
      {"a field closed right after a line break is damage",
       run + Record("k", "1") + "\"k\",\"x\n\",\"\",\"\"\r\n" + run, "k", "1"},
      {"rows ending in LF", run + "\"k\",\"lf\",\"\",\"\"\n" + run, "k", "lf"},
      {"a doubled quote", run + "\"k\",\"x\"\"y\",\"\",\"\"\r\n" + run, "k", "x\"y"},
      {"bare fields", run + "k,bare,,\r\n" + run, "k", "bare"},
      {"a quoted empty fifth field", run + "\"k\",\"q\",\"\",\"\",\"\"\r\n" + run, "k", "q"},
      {"a match before a row with a memo column",
       run + Record("k", "1") + "\"j\",\"\",\"\",\"\",\"memo\"\r\n" + run, "k", "1"},
      {"a match with a memo column", run + "\"k\",\"m\",\"\",\"\",\"x\"\r\n" + run, "k", "m"},
      {"a field of one comma", run + "\"k\",\",\",\"\",\"\"\r\n" + run, "k", ","},
      {"a last field that spells a line end", run + "\"k\",\"4\",\"\",\"\r\n\"\r\n" + run, "k",
       "4"},
      {"a field ending in a comma", run + "\"k\",\"1,\",\"\",\"\"\r\n" + run, "k", "1,"},
      {"a bare field between quoted ones", run + "\"k\",\"1\",x,\"\"\r\n" + run, "k", "1"},
      {"a match of three fields", run + "\"k\",\"3\",\"\"\r\n" + run, "k", "3"},
      {"a key that spells the separators", run + Record("", "x"), "\",\"", std::nullopt},
      {"a key holding a quote", run + Record("k", "1"), "k\"", std::nullopt},
      {"a name that starts with a comma", run + Record(",k", "c") + run, ",k", "c"},
      {"the first record of the file", Record("k", "first") + run, "k", "first"},
      {"bare fields first in the file", "k,bare,,\r\n" + run, "k", "bare"},
      {"bare fields after a quoted match", run + Record("k", "1") + run + "k,bare,,\r\n" + run, "k",
       "bare"},
      {"bare fields before a quoted match", run + "k,bare,,\r\n" + run + Record("k", "1") + run,
       "k", "1"},
      {"a line inside a later field that starts with the name",
       run + Record("k", "1") + "\"j\",\"\",\"\",\"a\r\nk,x\"\r\n" + run, "k", "1"},
      {"a later line of a field that starts as the record",
       run + Record("k", "1") + "\"j\",\"\",\"\",\"a\r\n\"k\",\"2\",\"\",\"\"\r\n" + run, "k", "2"},
      {"a later record named key that does not read",
       run + Record("k", "1") + "\"k\",\"x\"y\",\"\",\"\"\r\n" + run, "k", "1"},
      {"a name found by a later pair of its bytes", ab + run + Record("abz", "1") + run, "abz",
       "1"},
      {"by a later pair, the last record of the file", ab + run + Record("abz", "1"), "abz", "1"},
      {"by a later pair, bare fields after the match",
       ab + Record("abz", "1") + run + "abz,bare,,\r\n" + run, "abz", "bare"},
      {"by a later pair, a later record that does not read",
       ab + Record("abz", "1") + "\"abz\",\"x\"y\",\"\",\"\"\r\n" + run, "abz", "1"},
      {"by a later pair, the pair inside other fields",
       ab + Record("abz", "1") + Record("q", "abz") + "\"q\",\"\",\"\",\"x\r\nabz\"\r\n" + run,
       "abz", "1"},
      {"many later records named key that do not read",
       run + Record("k", "1") +
           [] {
             std::string damaged;
             for (int i = 0; i < 40; ++i) damaged += "\"k\",\"x\"y\",\"\",\"\"\r\n";
             return damaged;
           }() +
           run,
       "k", "1"},
  };
  for (const ScanCase& c : cases) {
    WriteFile(c.file);
    EXPECT_EQ(PostalFound(c.key, GetParam().tier, GetParam().buffer), c.postal) << c.what;
  }
}

// A name looked for by a later pair of its bytes, through buffers that end at every place in
// and around it, so that its pair, its start or the bytes before it lie in the buffer before.
TEST_P(EveryTier, FindsANameByALaterPairAcrossEveryBufferEnd) {
  std::string ab;
  for (int i = 0; i < 6; ++i) ab += Record("ab", std::string(i % 3, '1'));
  const std::vector<ScanCase> cases = {
      {"a quoted name", ab + Record("abz", "1") + Record("n", "2"), "abz", "1"},
      {"a bare name after it", ab + Record("abz", "1") + "abz,bare,,\r\n", "abz", "bare"},
      {"a name running on past its pair", ab + Record("abzzzz", "1") + Record("n", "2"), "abzzzz",
       "1"},
  };
  for (const ScanCase& c : cases) {
    WriteFile(c.file);
    for (size_t buffer = 20; buffer <= 200; ++buffer) {
      EXPECT_EQ(PostalFound(c.key, GetParam(), buffer), c.postal)
          << c.what << ", buffer " << buffer;
    }
  }
}

// Names whose line start a buffer ends in, through buffers that end at every place in and around
// them: each is weighed by its whole bytes, the next buffer's too, whatever its length or line
// breaks.
TEST_P(EveryTier, FindsANameAcrossEveryBufferEnd) {
  std::string few;
  for (int i = 0; i < 4; ++i) few += Record("n" + std::to_string(i), std::string(i % 3, '1'));
  const std::string lines = "kk\r\nkk\r\nkk";
  std::string repeated;
  for (int i = 0; i < 12; ++i) repeated += "kk\r\n";
  const std::vector<ScanCase> cases = {
      {"an absent key, a bare name that begins like it", few + "kkz,1,,\r\n" + few, "kk",
       std::nullopt},
      {"an absent key, a quoted name that begins like it", few + Record("kkz", "1") + few, "kk",
       std::nullopt},
      {"a quoted match, then a bare name that begins like it",
       few + Record("kk", "1") + "kkz,2,,\r\n" + few, "kk", "1"},
      {"a quoted match, then a bare match", few + Record("kk", "1") + "kk,2,,\r\n" + few, "kk",
       "2"},
      {"a bare name the file ends in", few + "kk", "kk", ""},
      {"a quoted name the file ends in", few + Record("kk", "1") + "\"kk", "kk", "1"},
      {"another form of a character, quoted", few + Record("\xfa\x5c\xfa\x5c", "1") + few,
       "\xed\x40\xed\x40", "1"},
      {"another form of a character, bare", few + "\xfa\x5c\xfa\x5c,2,,\r\n" + few,
       "\xed\x40\xed\x40", "2"},
      {"a key of several lines, quoted", few + Record(lines, "1") + few, lines, "1"},
      {"a key of several lines, as bare lines", few + Record(lines, "1") + lines + ",2,,\r\n" + few,
       lines, "1"},
      {"a key of several lines, in rows that repeat it", repeated + Record(lines, "1") + repeated,
       lines, "1"},
      {"a key of several lines, absent from rows that repeat it", repeated + Record("kk", "1"),
       lines, std::nullopt},
      {"more later records named key that do not read than a search keeps",
       few + Record("kk", "1") + few +
           [] {
             std::string damaged;
             for (int i = 0; i < 70; ++i) damaged += "\"kk\",\"x\"y\",\"\",\"\"\r\n";
             return damaged;
           }(),
       "kk", "1"},
      {"as many records named key as a search keeps, then more that do not read",
       few +
           [] {
             std::string good;
             for (int i = 0; i < 64; ++i) good += Record("kk", std::to_string(i));
             for (int i = 0; i < 3; ++i) good += "\"kk\",\"x\"y\",\"\",\"\"\r\n";
             return good;
           }(),
       "kk", "63"},
      {"a key holding a comma, as a bare line", few + Record("k,k", "1") + "k,k,,\r\n" + few, "k,k",
       "1"},
  };
  for (const ScanCase& c : cases) {
    WriteFile(c.file);
    for (size_t buffer = 1; buffer <= 130; ++buffer) {
      EXPECT_EQ(PostalFound(c.key, GetParam(), buffer), c.postal)
          << c.what << ", buffer " << buffer;
    }
  }
}

// Rows as a spreadsheet saves them (bare cells, LF rows, a cell quoted only when it must be,
// with a quote doubled), of many lengths, so that their quotes and line ends fall at every place
// of a block.
std::string SheetRows(int count) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    rows += "n" + std::to_string(i % 5) + "," + std::string(i % 9, '1') + ",03,";
    rows += i % 3 == 0 ? "\"a\n\"\"b\"\"\"\n" : "a\n";
  }
  return rows;
}

// Files of a spreadsheet's rows around a record, where only the quotes tell a record's line from
// a line inside a cell, and what the records in turn read in them.
std::vector<ScanCase> SpreadsheetCases(const std::string& rows) {
  // More than a block on, a quoted cell holding a line that reads as a record once the line
  // before is skipped as damage.
  const std::string later = std::string(70, 'x') + ",\"q\nk,2,,\nq\"\n";
  // A row longer than a block, of bare cells.
  const std::string bare = "j," + std::string(70, '1') + ",,\n";
  return {
      {"a bare row", rows + "k,1,,\n" + rows, "k", "1"},
      {"a line inside a quoted cell that starts like the record",
       rows + "k,1,,\n" + "j,,,\"a\nk,2,,\n\"\n" + rows, "k", "1"},
      {"a quoted cell holding the row's line ends", rows + "k,1,,\"a\r\n\"\r\n" + rows, "k", "1"},
      {"a doubled quote", rows + "k,\"x\"\"y\",,\n" + rows, "k", "x\"y"},
      {"a doubled quote that closes the cell", rows + "k,\"x\"\"\",,\n" + rows, "k", "x\""},
      {"a quoted name", rows + "k,1,,\n" + "\"k\",2,,\n" + rows, "k", "2"},
      {"Excel's rows, LF inside cells", rows + "k,1,,\"a\nb\"\r\n" + "j,2,,\r\n" + rows, "k", "1"},
      {"a quote inside a bare cell", rows + "k,1,,\n" + "j,a\"b,,\n" + "k,2,,\n" + rows, "k", "2"},
      {"a quote inside a bare cell, its pair in a later row",
       rows + "k,1,,\n" + "j,a\"b,,\n" + "k,2,,\n" + "j,\",,\n" + rows, "k", "2"},
      {"a closing quote followed by text", rows + "k,1,,\n" + "j,\"a\"b,,\n" + "k,2,,\n" + rows,
       "k", "2"},
      {"a lone CR in a bare row", rows + "k,1,,\n" + "k,2\r,,\n" + rows, "k", "1"},
      {"a lone CR before a quoted cell",
       rows + "k,1,,\n" + "j,a\r,\"\n" + "k,2,,\n" + "j,\",,\n" + rows, "k", "2"},
      {"a line inside a cell that opens as a cut-off cell does",
       rows + "k,1,,\n" + "j,,,\"a\n\",x,\"\n" + "k,2,,\n" + "\",,\n" + rows, "k", "2"},
      {"a cell cut off, then the rows", rows + "k,1,,\n" + "j,\"cut\n" + "k,2,,\n" + rows, "k",
       "2"},
      {"a cell cut off at the end of the file", rows + "k,1,,\n" + "k,\"cut\n", "k", "1"},
      {"a quoted name after a bare row longer than a block",
       rows + "k,1,,\n" + bare + "\"k\",2,,\n" + rows, "k", "2"},
      // Keys the line starts cannot serve, so that the records in turn alone find them.
      {"a quoted name that opens with a comma, after a bare row longer than a block",
       rows + bare + "\",k\",2,,\n" + rows, ",k", "2"},
      {"an empty name after a bare row longer than a block", rows + bare + ",2,,\n" + rows, "",
       "2"},
      {"a match among long bare rows", rows + bare + "k,1,,\n" + bare + "kz,2,,\n" + bare + rows,
       "k", "1"},
      {"a quoted cell running on past a block, a line in it that starts like the record",
       rows + "k,1,,\n" + "j,\"" + std::string(70, 'x') + "\nk,2,,\n\"\n" + rows, "k", "1"},
      {"a lone CR in a bare row, a quoted cell a block on",
       rows + "k,1,,\n" + "j,a\r" + later + rows, "k", "2"},
      {"a closing quote followed by text, a quoted cell a block on",
       rows + "k,1,,\n" + "j,\"a\"b" + later + rows, "k", "2"},
      {"a lone CR after a quoted cell, a quoted cell a block on",
       rows + "k,1,,\n" + "j,\"a\",b\r" + later + rows, "k", "2"},
      {"half the rows a spreadsheet's, then QIRO's",
       rows + "k,1,,\n" + rows + Record("k", "2") + WholeRecords(20), "k", "2"},
      // The line starts take over again in QIRO's rows, and give way again at a bare row.
      {"QIRO's rows after a spreadsheet's, the key in both, then bare again",
       rows + "k,1,,\n" + rows + WholeRecords(20) + Record("k", "2") + WholeRecords(20) +
           "k,3,,\n" + rows + WholeRecords(20),
       "k", "3"},
      {"QIRO's rows after a spreadsheet's, the key in QIRO's, then one of its that does not read",
       rows + "k,1,,\n" + WholeRecords(20) + Record("k", "2") + WholeRecords(20) +
           "\"k\",\"x\"y\",\"\",\"\"\r\n" + WholeRecords(20),
       "k", "2"},
      {"a spreadsheet's rows after QIRO's after a spreadsheet's, the key in the first alone",
       rows + "k,1,,\n" + WholeRecords(20) + rows + WholeRecords(20), "k", "1"},
  };
}

// Through buffers that end at every place in and around them.
TEST_P(EveryTier, FindsARecordInASpreadsheetsRows) {
  for (const ScanCase& c : SpreadsheetCases(SheetRows(24))) {
    WriteFile(c.file);
    for (size_t buffer = 1; buffer <= 130; ++buffer) {
      EXPECT_EQ(PostalFound(c.key, GetParam(), buffer), c.postal)
          << c.what << ", buffer " << buffer;
    }
  }
}

// Through a search's own buffer, after a row of every length up to a block's, so that each byte
// falls at every place of the blocks a pass over many takes whole.
TEST_P(EveryTier, FindsARecordInASpreadsheetsRowsInWholeBlocks) {
  const std::string rows = SheetRows(24);
  for (int shift = 0; shift < 64; ++shift) {
    const std::string before = rows + "j," + std::string(static_cast<size_t>(shift), '1') + ",,\n";
    for (const ScanCase& c : SpreadsheetCases(rows)) {
      WriteFile(before + c.file);
      EXPECT_EQ(PostalFound(c.key, GetParam(), RecordScanner::kBufferSize), c.postal)
          << c.what << ", shifted by " << shift;
    }
  }
}

// The later pair chosen by the file's start proves common further on: the search goes on by the
// first two bytes, from the block before, wherever the name lies against that block.
TEST_P(EveryTier, FindsANameWhereALaterPairProvesCommon) {
  std::string start;
  while (start.size() < 40 * 1024) start += Record("abcdef", "");
  for (int before = 60; before < 100; ++before) {
    for (int shift = 0; shift < 64; shift += 3) {
      std::string file = start + Record("q", std::string(static_cast<size_t>(shift), '1'));
      for (int i = 0; i < before; ++i) file += Record("q", "fz");
      file += Record("abcdefz", "1") + Record("q", "fz");
      WriteFile(file);
      EXPECT_EQ(PostalFound("abcdefz", GetParam(), RecordScanner::kBufferSize), "1")
          << before << " records before, shifted by " << shift;
    }
  }
}

}  // namespace
