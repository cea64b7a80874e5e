/*
 * Holds the fixed wording of the command line tool as constants and builds no line itself. A
 * longer line is put together from several pieces with numbers or names between them, so
 * separators, spaces and quotes sit inside the pieces and a change to one shows in the lines that
 * use it. The refusals reach the user as a parse error, which main prefixes with the program's
 * name and follows with a newline and the whole usage on stderr. Usage and pieces repeat some of
 * the same facts, such as the thread range and the CSV columns, and nothing ties them together:
 * change both.
 */
#pragma once
// tessary-dump's own texts: the usage and what it says about a bad command
// line. The two failures it shares with the window are in run/run_texts.h.

#include <string_view>

namespace tessary::dump_texts {

inline constexpr std::string_view kUsage =
    "Usage: tessary-dump [OPTION]... FILE [TYPE:LIMIT]...\n"
    "  or:  tessary-dump [OPTION]... --save-format OUT [FILE [TYPE:LIMIT]...]\n"
    "  or:  tessary-dump [OPTION]... --find QUERY FILE\n"
    "\n"
    "Reads FILE from its first byte as typed data, panel after panel, and prints\n"
    "each panel as a header line \"# panel K: TYPE LIMIT, N elements from offset O\"\n"
    "(K from 1) followed by one value per line. Control characters in TYPE and\n"
    "LIMIT show as \\n, \\t, \\r or \\xHH (a backslash as \\\\), so a header stays\n"
    "one line.\n"
    "\n"
    "  TYPE:LIMIT      a panel: a type or struct name and a count or EOF, split at\n"
    "                  the last colon (at the first \":=\" before an expression).\n"
    "                  Without panels: uInt32:1 uInt8:EOF\n"
    "                  A LIMIT that starts with = is computed from values read\n"
    "                  before: integers from -2^63 to 2^64-1, + - * / % << >>\n"
    "                  & | ^ ~ == != < <= > >= && || ! ?: min(a, b) max(a, b),\n"
    "                  and @N (panel N's first value), @N.K (its entry K), @N[I]\n"
    "                  (its element I, any expression), @N[I].K, offset(R) and\n"
    "                  end(R) (where the reading or element R starts and ends),\n"
    "                  last(R) (R as the latest record that read it), @pos\n"
    "                  (where the panel starts), @size (the file's size), @rec\n"
    "                  (the record's number): =@2.5 * 4\n"
    "                  The type Skip reads no values and passes over LIMIT bytes:\n"
    "                  a count, EOF or an expression such as =@1.3 - @pos\n"
    "                  The type At reads no values and goes on at the offset\n"
    "                  LIMIT, before or after: =@1.8, =@size - 22\n"
    "                  The type Text reads LIMIT bytes as one text, TextZ one\n"
    "                  up to a NUL within LIMIT bytes; a limit compares them\n"
    "                  with a string: =@3 == \"IEND\". The type Order sets the\n"
    "                  byte order of the panels after it: big, little, or an\n"
    "                  expression, big when not 0. A type name ending in be or\n"
    "                  le reads in that order: uInt32be\n"
    "                  Repeat:LIMIT ... End: reads the panels between once per\n"
    "                  record; an End's expression ends the block when true\n"
    "                  A type that names a block of the --format file reads\n"
    "                  the block's panels once per element (LIMIT elements);\n"
    "                  inside, @N is the block's own panel N and @^N panel N\n"
    "                  one level out (@^^N two); a size bounds each element,\n"
    "                  and headers, CSV, JSON and errors name the path:\n"
    "                  # panel 1 \u203A Chunk 0 \u203A panel 2: uInt32 1, ...\n"
    "  --panel TYPE:LIMIT\n"
    "                  a panel among the options; these come before the panels\n"
    "                  after FILE\n"
    "  --decimal       decimal values (the default, or a format file's display)\n"
    "  --hex           hexadecimal values\n"
    "  --binary        bit strings; of --decimal, --hex and --binary the last one\n"
    "                  given wins\n"
    "  --little-endian, --big-endian\n"
    "                  the byte order of every multi-byte value, struct entries\n"
    "                  included: least significant byte first (the default) or\n"
    "                  most significant first (an Extended's sign and exponent\n"
    "                  first); of the two the last one given wins\n"
    "  --struct NAME=TYPE[,TYPE...]\n"
    "                  a struct of primitive types (Int8 uInt8 Int16 uInt16 Int32\n"
    "                  uInt32 Int64 uInt64 Single Double Extended, in any letter\n"
    "                  case, with be or le for a byte order of its own), Text:N\n"
    "                  (N bytes of text) and bit fields bits:N and sbits:N (1 to\n"
    "                  64 bits), each with a name after a space if it has one\n"
    "                  (\"uInt32 length\"), in order; NAME= alone is a struct\n"
    "                  without entries\n"
    "  --format FORMAT start from the format file FORMAT (TOML: display,\n"
    "                  byte-order, [[struct]], [[block]] and [[panel]]\n"
    "                  sections, as the window saves it). --decimal, --hex and\n"
    "                  --binary replace its display, --struct replaces its\n"
    "                  struct of that name (in any letter case) or adds one\n"
    "                  after its own, and panels given on the command line\n"
    "                  replace its panels; of several --format options the\n"
    "                  last one wins\n"
    "  --save-format OUT\n"
    "                  save the format that the command line describes (with\n"
    "                  --format's file, if any) to OUT, replacing OUT (or the\n"
    "                  file a link OUT points to) only once the new file is\n"
    "                  complete; then dump FILE if one is given. Without FILE,\n"
    "                  only the format is saved\n"
    "  --jobs N        makes the texts on N threads (1 to 1024), but on no more\n"
    "                  than the processors it may run on; the output is the\n"
    "                  same. Default: one per processor it may run on\n"
    "  --offsets       starts each value line with the element's byte offset in\n"
    "                  upper-case hexadecimal, 8 digits or as many as the\n"
    "                  largest offset needs (with records: the file's size),\n"
    "                  and \": \", as in \"0000001A: 255\"\n"
    "  --find QUERY    prints the offset of every match of QUERY in FILE, in\n"
    "                  decimal, one a line, ascending, in place of the values.\n"
    "                  QUERY is TYPE:VALUE (a primitive type; an integer in\n"
    "                  decimal or 0x hex, - for signed types; a float by value,\n"
    "                  rounded to the type; NAN matches nothing), bytes:HEX\n"
    "                  (pairs of hex digits, spaces between them allowed) or\n"
    "                  text:STRING (its UTF-8 bytes). Every byte offset is\n"
    "                  searched; a typed value in the byte order (--big-endian,\n"
    "                  or a --format file's), on --jobs threads\n"
    "  --progress      shows the progress line on stderr even when it is not a\n"
    "                  terminal; by default it shows on a terminal that is not\n"
    "                  also the output, once the dump has taken a second:\n"
    "                  percent, bytes done of all, rate and time left, erased at\n"
    "                  the end and on Ctrl+C\n"
    "  --no-progress   never shows the progress line; of --progress and\n"
    "                  --no-progress the last one given wins\n"
    "  --csv           prints every value exactly as CSV (RFC 4180, lines ending\n"
    "                  in CRLF) instead of the texts: the header\n"
    "                  panel,type,index,offset,entry,value and one row per value\n"
    "                  (offset: the element's; entry: empty for a primitive,\n"
    "                  from 1 in a struct). A format with records (Repeat ...\n"
    "                  End) adds the column record after panel: the record's\n"
    "                  index from 0, empty outside records; in JSON the key\n"
    "                  \"record\" inside records. A struct that names its\n"
    "                  entries adds the column name after entry; in JSON its\n"
    "                  value is an object keyed by name (or number)\n"
    "  --json          prints every value exactly as JSON Lines: one object per\n"
    "                  element, {\"panel\":1,\"type\":\"Rec\",\"index\":0,\n"
    "                  \"offset\":0,\"value\":[-5,0.1,7]}, a lone value for a\n"
    "                  primitive type; of --csv and --json the last one wins.\n"
    "                  Exactly: integers in full, floats as the shortest text\n"
    "                  that reads back to the same bits, with \".\"; nan, inf and\n"
    "                  -inf (in JSON as strings); a value that the file ends\n"
    "                  inside of is an empty field (JSON: null). Skip panels and\n"
    "                  unknown types give no values. Not with --hex or --binary;\n"
    "                  a format file's display is not used\n"
    "  --              ends the options: the next argument is FILE\n"
    "  -h, --help      prints this text\n"
    "      --version   prints the program's name and version\n"
    "\n"
    "Options come before FILE; every argument after FILE is a panel. Decimal\n"
    "fractions use the separator of the locale (LC_NUMERIC). FILE is only read:\n"
    "it is not locked against others.\n"
    "\n"
    "The same formats read from Python, into numpy arrays: import tessary;\n"
    "tessary.open(FILE, format=FORMAT).panel(K).values()\n"
    "\n"
    "Exit status: 0 done (also when the reader closed the output early), 1 the\n"
    "file ended before a limit, 2 bad command line or format file, or a limit\n"
    "expression without a value (after the panels before it), 3 the file\n"
    "cannot be opened, or delivered fewer bytes than its size promised (what\n"
    "was read is printed), 4 the output cannot be written or the format cannot\n"
    "be saved. Ended by SIGINT (Ctrl+C) or SIGTERM, it dies of that signal,\n"
    "which shells show as 130 or 143. With --find: 0 a match was found, 1 none,\n"
    "2 a bad QUERY, 3 and 4 as above.\n";

// A section's header: "# panel K: TYPE LIMIT, N elements from offset O".
inline constexpr std::string_view kHeaderPanel = "# panel ";
// Brings its own comma, so a header outside records simply leaves out this piece and the record's
// number, and the panel's number runs straight on to the colon.
inline constexpr std::string_view kHeaderRecord = ", record ";
// Ends the numbering and starts TYPE. A panel argument is split at its last colon, so TYPE may
// hold colons itself: a:b:3 gives "# panel 1: a:b 3, ...", where only the first colon is this one.
inline constexpr std::string_view kHeaderType = ": ";
// A LIMIT may contain spaces and commas of its own, as in "uInt8 =min(@1, 4), 4 elements from
// offset 4", so a header cannot be taken apart at its first space or comma.
inline constexpr std::string_view kHeaderLimit = " ";
// Goes before a count, whether of elements or of skipped bytes. The At and Order headers have no
// count, which is why their pieces begin with the comma themselves.
inline constexpr std::string_view kHeaderCount = ", ";
// Has no singular partner: a count of 1 reads "1 elements from offset 0", so the wording is the
// same for every N.
inline constexpr std::string_view kHeaderOffset = " elements from offset ";
// A Skip panel's: "# panel K: TYPE LIMIT, N bytes skipped from offset O".
inline constexpr std::string_view kHeaderSkipped = " bytes skipped from offset ";
// An At panel's: "# panel K: At LIMIT, continues at offset O".
inline constexpr std::string_view kHeaderContinues = ", continues at offset ";
// An Order panel's: "# panel K: Order LIMIT, big-endian from offset O".
inline constexpr std::string_view kHeaderBigFrom = ", big-endian from offset ";
// The other outcome of an Order panel. An expression means big when it is not 0, so =@1 with a
// first value of 0 gives "Order =@1, little-endian from offset 8".
inline constexpr std::string_view kHeaderLittleFrom = ", little-endian from offset ";
// In place of a limit expression that the panel's first header showed.
// "# panel 2 › Chunk 0: 6 bytes left from offset 100; panel 4 reads past the element's end"
inline constexpr std::string_view kHeaderHash = "# ";
// Follows the count of bytes in a bounded element that its panels did not read. In the example
// above, 6 bytes from offset 100 are bytes 100 to 105, so the element ends at 106.
inline constexpr std::string_view kHeaderLeft = " bytes left from offset ";
// Joins a second remark to the same line, so that what is said about one element stays on one
// line.
inline constexpr std::string_view kHeaderOverrun = "; ";
// Makes sense only after a header of the same panel that showed the expression. The parentheses
// set it apart from a real LIMIT, which is a count, EOF or starts with =.
inline constexpr std::string_view kHeaderLimitAsAbove = "(limit as above)";

// Starts messages on stderr and already ends in a colon and a space. The version line on stdout
// uses the bare name instead, since a space and the version follow it there.
inline constexpr std::string_view kProgram = "tessary-dump: ";
// --version prints this, a space and the version.
inline constexpr std::string_view kProgramName = "tessary-dump";

// Why a command line is refused; each goes before the usage text.
inline constexpr std::string_view kMissingFile = "no FILE given";
// Refusals that end in ": " are completed by the argument at fault, as in "unknown option: --foo".
// They have no newline, because main adds it before the usage.
inline constexpr std::string_view kUnknownOption = "unknown option: ";
// Ends without a colon, as there is no argument to quote; it shows the expected form instead,
// spelled as in the usage.
inline constexpr std::string_view kStructMissing = "--struct needs NAME=TYPE[,TYPE...]";
// Only the = is required: "Rec=" is a struct without entries, while "Rec" alone cannot be told
// apart into name and types.
inline constexpr std::string_view kStructNoName = "--struct without \"=\": ";
// Besides the primitive types the usage allows Text:N, bits:N and sbits:N as entries. Another
// struct's name is not among them, so structs do not nest here.
inline constexpr std::string_view kStructBadType = "--struct entry is not a primitive type: ";
// Entry names become keys in the JSON output, so "Rec=uInt8 a,uInt8 a" would give one object with
// the key a twice.
inline constexpr std::string_view kStructNameTaken = "--struct names two entries alike: ";
// For an absent argument. One that is there but cannot be split has its own text, which quotes it.
inline constexpr std::string_view kPanelMissing = "--panel needs TYPE:LIMIT";
// FORMAT is the usage's word for the path of a format file; keep the two spellings alike.
inline constexpr std::string_view kFormatMissing = "--format needs FORMAT";
// OUT is the option's own argument. A FILE after it is optional, since a format can be saved
// without dumping anything.
inline constexpr std::string_view kSaveFormatMissing = "--save-format needs OUT";
// The range also stands in the usage. Only a number outside it is refused: 0 and 2000 are, while
// 64 on a machine with 8 processors is accepted and runs on no more than 8.
inline constexpr std::string_view kJobsBad = "--jobs needs a number of threads from 1 to 1024";
// For an absent QUERY; a QUERY that is given but malformed is reported with its column instead.
inline constexpr std::string_view kFindMissing = "--find needs QUERY";
// Every argument after FILE counts as a panel, so a second file name lands here too. A search
// covers every byte offset, which leaves panels nothing to choose.
inline constexpr std::string_view kFindPanels = "--find takes no panels after FILE";
// Before the parser's "column N: cause".
inline constexpr std::string_view kBadQuery = "bad query: ";
// Concerns the options only. A display of hex or binary that comes from a format file is passed
// over with --csv and --json, not refused.
inline constexpr std::string_view kValuesNotDecimal =
    "--csv and --json write exact decimal values: not with --hex or --binary";
// "uInt32" is refused, "uInt32:1" is not. With an expression the split is at the first ":=", so
// the colon of a ?: inside it does no harm.
inline constexpr std::string_view kPanelNoColon = "panel without \":\" between TYPE and LIMIT: ";

// The first line of --csv.
// Before the others when the format has blocks: the elements around a value.
inline constexpr std::string_view kCsvPathColumn = "path,";
// The names must stay in the order of the fields in a row: a lone uInt32 of 255 at the start of
// the file is 1,uInt32,0,0,,255 with entry empty. The CRLF is part of the text, as RFC 4180 has
// it.
inline constexpr std::string_view kCsvHeader = "panel,type,index,offset,entry,value\r\n";
// The header precedes all rows, so the choice depends on the whole format and not on one panel. A
// value outside records still has the column, left empty: 1,,uInt32,0,0,,255.
inline constexpr std::string_view kCsvRecordsHeader = "panel,record,type,index,offset,entry,value\r\n";
// With a column of the entries' names, when a struct names its entries.
inline constexpr std::string_view kCsvNamesHeader = "panel,type,index,offset,entry,name,value\r\n";
// Both extra columns at once, eight in all. Entry 2, named length, with value 7 in record 2 of
// panel 2 reads 2,2,Rec,0,40,2,length,7.
inline constexpr std::string_view kCsvRecordsNamesHeader = "panel,record,type,index,offset,entry,name,value\r\n";
// "panel K: unknown type "TYPE": no values written", on stderr before the values.
inline constexpr std::string_view kNoValuesPanel = "panel ";
// Opens a quotation mark that the next piece closes, so TYPE goes between the two: panel 2:
// unknown type "Foo": no values written.
inline constexpr std::string_view kNoValuesType = ": unknown type \"";
// Begins with the closing quotation mark. The message goes to stderr, which keeps the CSV or JSON
// on stdout free of lines that are not data.
inline constexpr std::string_view kNoValuesWritten = "\": no values written";

// The system's reason follows, as in "cannot write the output: No space left on device". For
// --help and --version a reader that closed the pipe does not lead here, as main counts EPIPE as
// done.
inline constexpr std::string_view kWriteFailed = "cannot write the output: ";
// "PATH: the file ended at byte N, before the M bytes its size promised"
inline constexpr std::string_view kEndedAt = "the file ended at byte ";
// Stands between the two numbers: the bytes that came and, after it, the bytes expected, as in
// "ended at byte 100, before the 400 bytes".
inline constexpr std::string_view kEndedBefore = ", before the ";
// Tells this case, exit status 3, from a file that is whole but too short for a panel's limit,
// which is status 1.
inline constexpr std::string_view kEndedPromised = " bytes its size promised";
// "PATH: cannot read byte N: why"
inline constexpr std::string_view kReadFailed = "cannot read byte ";
// Before "OUT: why".
inline constexpr std::string_view kSaveFailed = "cannot save the format: ";

}  // namespace tessary::dump_texts
