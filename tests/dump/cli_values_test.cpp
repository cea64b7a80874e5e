// tessary-dump --csv and --json as a program: the rows and objects of its
// panels, what it says on stderr and its status.
#include "dump/cli_support.h"

namespace tessary {
namespace {

using namespace test_cli;

// Int8 -5, Double 0.1 and Double 7; uInt16 513; three bytes for a Skip, an
// empty struct and an unknown type; one byte of a uInt16.
constexpr const char* kMixed = "FB 9A9999999999B93F 0000000000001C40 0102 030405 06";
const std::vector<std::string> kMixedPanels = {
    "--struct",  "Rec=Int8,Double,Double", "--struct", "E=", "@", "Rec:1", "uInt16:1", "Skip:1", "E:1", "Foo:1",
    "uInt16:EOF"};
constexpr std::string_view kFooNote = "tessary-dump: panel 5: unknown type \"Foo\": no values written\n";

std::vector<std::string> with(std::vector<std::string> options, const std::vector<std::string>& panels)
{
    options.insert(options.end(), panels.begin(), panels.end());
    return options;
}

TEST(DumpValues, RowsAndObjectsOfThePanels)
{
    const TDumpCase cases[] = {
        {kMixed, with({"--csv"}, kMixedPanels),
         "panel,type,index,offset,entry,value\r\n"
         "1,Rec,0,0,1,-5\r\n"
         "1,Rec,0,0,2,0.1\r\n"
         "1,Rec,0,0,3,7\r\n"
         "2,uInt16,0,17,,513\r\n"
         "6,uInt16,0,22,,\r\n",  // the file ends inside it: no value
         kFooNote, 0},
        {kMixed, with({"--json"}, kMixedPanels),
         "{\"panel\":1,\"type\":\"Rec\",\"index\":0,\"offset\":0,\"value\":[-5,0.1,7]}\n"
         "{\"panel\":2,\"type\":\"uInt16\",\"index\":0,\"offset\":17,\"value\":513}\n"
         "{\"panel\":4,\"type\":\"E\",\"index\":0,\"offset\":20,\"value\":[]}\n"
         "{\"panel\":6,\"type\":\"uInt16\",\"index\":0,\"offset\":22,\"value\":null}\n",
         kFooNote, 0},
        // Both byte orders; floats that JSON has no number for; -0 keeps its
        // sign, in JSON as a float, which readers keep negative.
        {"7FF8000000000000 FFF0000000000000 8000000000000000 7FF0000000000000",
         {"--big-endian", "--json", "@", "dOUBLE:EOF"},
         "{\"panel\":1,\"type\":\"dOUBLE\",\"index\":0,\"offset\":0,\"value\":\"nan\"}\n"
         "{\"panel\":1,\"type\":\"dOUBLE\",\"index\":1,\"offset\":8,\"value\":\"-inf\"}\n"
         "{\"panel\":1,\"type\":\"dOUBLE\",\"index\":2,\"offset\":16,\"value\":-0.0}\n"
         "{\"panel\":1,\"type\":\"dOUBLE\",\"index\":3,\"offset\":24,\"value\":\"inf\"}\n",
         "",
         0},
        {"000000000000F87F 000000000000F0FF 0000000000000080 FFFFFFFFFFFFFFFF",
         {"--csv", "--offsets", "@", "Double:3", "uInt64:1"},
         "panel,type,index,offset,entry,value\r\n"
         "1,Double,0,0,,nan\r\n"
         "1,Double,1,8,,-inf\r\n"
         "1,Double,2,16,,-0\r\n"
         "2,uInt64,0,24,,18446744073709551615\r\n",
         "",
         0},
        // A big-endian Extended 1/3, and 2^53 + 1 as an Int64.
        {"3FFD AAAAAAAAAAAAAAAB 0020000000000001",
         {"--big-endian", "--csv", "@", "Extended:1", "Int64:1"},
         "panel,type,index,offset,entry,value\r\n"
         "1,Extended,0,0,,0.33333333333333333334\r\n"
         "2,Int64,0,10,,9007199254740993\r\n",
         "",
         0},
        // Types as typed, escaped for each.
        {"0102",
         {"--struct", "a,\"b\n=uInt8", "--csv", "@", "A,\"B\n:1", "uInt8:1"},
         "panel,type,index,offset,entry,value\r\n"
         "1,\"A,\"\"B\n\",0,0,1,1\r\n"
         "2,uInt8,0,1,,2\r\n",
         "",
         0},
        {"01",
         {"--struct", "q\"\\\x01\xC3\xA9\xFF=uInt8", "--json", "@", "q\"\\\x01\xC3\xA9\xFF:1"},
         "{\"panel\":1,\"type\":\"q\\\"\\\\\\u0001\xC3\xA9\\ufffd\",\"index\":0,\"offset\":0,\"value\":[1]}\n",
         "",
         0},
        // How a run ends is told as for the texts.
        {"0102",
         {"--csv", "@", "uInt8:3"},
         "panel,type,index,offset,entry,value\r\n1,uInt8,0,0,,1\r\n1,uInt8,1,1,,2\r\n",
         kLimitMessage,
         1},
        {"0102",
         {"--json", "@", "uInt8:1", "uInt8:=@1.9"},
         "{\"panel\":1,\"type\":\"uInt8\",\"index\":0,\"offset\":0,\"value\":1}\n",
         "tessary-dump: panel 2: limit \"=@1.9\": panel 1 is not a struct, so it has no entry 9\n",
         2},
        // Texts as they show in CSV, as strings in JSON; named entries in
        // their column, or as the keys of an object; bit fields as numbers.
        {"0000000D 49484452 A7 22 0A 00",
         {"--struct", "C=uInt32be length,Text:4 type,bits:3 a,sbits:5,Text:2 quote", "--csv", "@", "C:1", "TextZ:EOF"},
         "panel,type,index,offset,entry,name,value\r\n"
         "1,C,0,0,1,length,13\r\n"
         "1,C,0,0,2,type,IHDR\r\n"
         "1,C,0,0,3,a,5\r\n"
         "1,C,0,0,4,,7\r\n"
         "1,C,0,0,5,quote,\"\"\"\\n\"\r\n"
         "2,TextZ,0,11,,,\r\n",  // an empty text
         "",
         0},
        {"0000000D 49484452 A7 22 0A 41 FF",
         {"--struct", "C=uInt32be length,Text:4 type,bits:3 a,sbits:5,Text:2 quote", "--json", "@", "C:1", "Text:EOF"},
         "{\"panel\":1,\"type\":\"C\",\"index\":0,\"offset\":0,\"value\":{\"length\":13,\"type\":\"IHDR\",\"a\":5,"
         "\"4\":7,\"quote\":\"\\\"\\n\"}}\n"
         "{\"panel\":2,\"type\":\"Text\",\"index\":0,\"offset\":11,\"value\":\"A\\ufffd\"}\n",
         "",
         0},
        {"", {"--csv", "@", "uInt8:EOF"}, "panel,type,index,offset,entry,value\r\n", "", 0},
        {"", {"--json", "@", "uInt8:EOF"}, "", "", 0},
    };
    expectDumps(cases);
}

TEST(DumpValues, HexOrBinaryOnTheCommandLineIsRefused)
{
    const test::TTempFile file(bytesOf("01"));
    const std::vector<std::string> cases[] = {
        {"--csv", "--hex", "@"},
        {"--hex", "--json", "@"},
        {"--binary", "--csv", "@", "uInt8:1"},
        {"--json", "--decimal", "--binary", "@"},
    };
    const std::string expected =
        "tessary-dump: " + std::string(dump_texts::kValuesNotDecimal) + "\n" + std::string(dump_texts::kUsage);
    for (const auto& args : cases) {
        SCOPED_TRACE(describe(args));
        const TOutcome outcome = runDump(args, file.path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, expected);
    }
}

// A format file's display is for the texts: exact values take no notice of it.
TEST(DumpValues, AFormatFilesDisplayIsNotUsed)
{
    const std::string format =
        test::writeTomlFile("display = \"hex\"\nbyte-order = \"big\"\n[[panel]]\ntype = \"Int16\"\nlimit = \"EOF\"\n");
    const test::TTempFile file(bytesOf("FFFE"));
    const TOutcome outcome = runDump({"--format", format, "--csv", "@"}, file.path());
    std::remove(format.c_str());
    EXPECT_EQ(outcome.out, "panel,type,index,offset,entry,value\r\n1,Int16,0,0,,-2\r\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
}

// Many pieces of work on several threads: the same rows in the same order.
TEST(DumpValues, TheSameWhateverTheThreads)
{
    std::string bytes;
    for (std::uint32_t i = 0; i < 100000; ++i) {
        const float value = static_cast<float>(i) / 7.0F;
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    const test::TTempFile file(bytes);
    for (const char* format : {"--csv", "--json"}) {
        SCOPED_TRACE(format);
        const TOutcome one = runDump({"--jobs", "1", format, "@", "Single:EOF"}, file.path());
        const TOutcome many = runDump({"--jobs", "4", format, "@", "Single:EOF"}, file.path());
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(many.status, 0);
        EXPECT_EQ(many.out, one.out);
        EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), format[2] == 'c' ? 100001 : 100000);
    }
}

}  // namespace
}  // namespace tessary
