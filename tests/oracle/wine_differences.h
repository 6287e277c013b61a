#pragma once
// The one place where Wine's profile API may disagree with our engine in the differential
// test. Everything not listed here is compared byte for byte.
//
// (a) EmptyNameRead: a read whose path, section or key is empty once leading bytes 1-32 are
//     stripped. Our rule gives the empty text; Wine gives the default.
// (b) WineRewritesWholeFile: Wine re-serialises the whole file on every write, dropping blank
//     lines, turning LF into CR LF and trimming blanks inside lines it did not write.
//     Windows, like our engine, keeps every line it does not write byte for byte. Both keep a
//     UTF-8 byte-order mark in front.
// (c) Relative paths: Wine puts them in C:\windows. Not excused but avoided: every path in
//     the scripts is absolute.
// (d) WineTrimsWrittenNames: blanks around a written section name, key or value. Wine
//     drops the leading ones at once and the trailing ones at its next rewrite; our rules
//     leave open how they are spelled in the file, since blanks are not part of names or
//     values. Only the file bytes may differ; read results are still compared exactly.
// (e) WholeCharacterCut: Wine converts through UTF-16 and will not split a double-byte
//     character at the cut of a long value, returning 10238 bytes where our rule returns
//     the first 10239.
// (f) DefaultAsGiven: Wine drops trailing blanks of the default text it returns, and then a
//     pair of quotes around it; our engine returns the caller's default exactly as given (it
//     is the caller's text, not file data).
// (g) NotUtf8AfterTheMark: bytes that are not UTF-8 in a file with a UTF-8 byte-order mark,
//     such as GBK lines an older version of this program appended to one. Wine decodes them
//     as U+FFFD and writes that back, destroying them in every line of the file, even lines
//     it did not write; our engine keeps every line it does not write byte for byte, as it
//     does in GBK files. Files are compared with each stretch of such bytes and of U+FFFD
//     taken as one U+FFFD. Reading a value that holds such bytes gives a '?' for each
//     maximal ill-formed part (the Unicode standard's rule), where Wine's decoder counts in
//     its own way; no script reads one.
// (h) BestFit: a character of a UTF-8 file with no GBK spelling reads as '?'. Wine first tries
//     its best-fit table (U+0100 reads as the GBK letter for U+0101); our engine has no such
//     table, and a look-alike would be a different text than the file holds. Not excused
//     but avoided: the scripts' non-GBK characters have no look-alike.
// (i) NoUtf8Spelling: a write of bytes that are not GBK text (0xFF, a lead byte without its
//     trail byte) into a file with the mark. Wine maps them to private-use characters; our
//     engine stores nothing and reports failure. The program's text always comes from
//     controls or file names and is GBK. Not excused but avoided: no script writes such
//     bytes into such a file.

#include <string>

#include "tests/oracle/profile_script.h"

namespace differential {

// The bound names of one read, as the script gave them.
struct ReadNames {
    std::string path;
    std::string section;
    std::string key;
    std::string defaultText;
};

// Empty when the two read results agree up to (a), (e) and (f); otherwise what went wrong.
std::string ReadDisagreement(const ReadNames& names, const std::string& ours,
                             const std::string& wine);

// Whether the script's files are compared as Wine would rewrite them, by (b) and (d):
// a preset Wine would rewrite, or a write with blanks at either end of a name or value.
bool ComparesRewrittenFiles(const Script& script);

// The file as Wine's rewrite leaves it: lines trimmed, blank lines dropped, CR LF ends,
// blanks around section names, keys and values removed, a UTF-8 byte-order mark kept.
std::string AsWineRewritesIt(const std::string& file);

// (g): a file with a UTF-8 byte-order mark with each stretch of bytes that are not UTF-8, and
// of U+FFFD characters, as one U+FFFD. Other files stay as they are.
std::string WithBytesThatAreNotUtf8Merged(const std::string& file);

}  // namespace differential
