/*
 * Feeds small tab-separated files to readExpressionFile and checks the result code, the two
 * counts, the names and the values. Loaded does one read in its constructor, releases the arrays
 * in its destructor and turns them into vectors that can be compared. The fixture writes the
 * inputs to a scratch folder under fresh names. Code 0 stands for an accepted file and 20 for
 * refused contents, while 15, 17 and 18 appear for files that cannot be read or opened and for
 * missing arguments. The matrix is indexed by sample first and gene second, yet values() lists it
 * gene by gene.
 */
#include "expression_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::writeFile;

// One read of an expression file, released whatever the outcome.
struct Loaded {
    // Starts at a value that no test expects, so a result has to come from the call.
    ErrorCode code = -1;
    double** data = nullptr;
    char** sampleNames = nullptr;
    char** geneNames = nullptr;
    // Has to be 0 before the call: a count preset to another value makes the reader answer 20, as
    // ArgumentsAndFileAccess shows.
    int samples = 0;
    // Unlike samples, this count needs no preset of 0; starting at -1 tells a reported count of 0
    // from one that was not written.
    int genes = -1;

    explicit Loaded(const std::string& path)
    {
        code = readExpressionFile(path.c_str(), &data, &sampleNames, &geneNames, &samples, &genes);
    }
    // Runs even after a test has called release() itself, which works because the first release
    // leaves the pointers null.
    ~Loaded() { release(); }
    void release()
    {
        // The counts go in as genes, then samples, the reverse of the reader's order; both are
        // int, so swapping them would still compile. The arrays go by address so that they can be
        // set to null.
        releaseExpressionData(genes, samples, &data, &sampleNames, &geneNames, &labels);
    }
    bool allReleased() const
    {
        // Leaves out labels, which ReleaseFreesTheLabelsToo checks separately.
        return data == nullptr && sampleNames == nullptr && geneNames == nullptr;
    }
    // The read does not fill this. It stays null unless a test hangs an array on it, which
    // release() then frees.
    int* labels = nullptr;

    std::vector<std::string> sampleList() const
    {
        std::vector<std::string> names;
        // A null name becomes a visible marker, because building a std::string from a null pointer
        // is undefined.
        for (int j = 0; j < samples; ++j)
            names.push_back(sampleNames[j] ? sampleNames[j] : "<null>");
        return names;
    }
    std::vector<std::string> geneList() const
    {
        // Call this and values() only after code 0: a refused file can report its counts while
        // geneNames and data are still null. Null entries do occur in accepted files, where they
        // mark control rows.
        std::vector<std::string> names;
        for (int i = 0; i < genes; ++i)
            names.push_back(geneNames[i] ? geneNames[i] : "<null>");
        return names;
    }
    // Values gene by gene, samples in header order.
    std::vector<double> values() const
    {
        // For samples A and B and genes g1 and g2 the order is g1/A, g1/B, g2/A, g2/B, the way the
        // numbers stand in the file.
        std::vector<double> all;
        for (int i = 0; i < genes; ++i)
            for (int j = 0; j < samples; ++j)
                all.push_back(data[j][i]);
        return all;
    }
};

class ExpressionFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& bytes)
    {
        // The counter gives input1.txt, input2.txt and so on, so inputs written earlier in a test
        // stay intact.
        std::string path = scratch.file("input" + std::to_string(++files) + ".txt");
        writeFile(path, bytes);
        return path;
    }
    ScratchDir scratch;
    int files = 0;
};

TEST_F(ExpressionFileTest, LineEndsBlankLinesAndStrayTabsReadAlike)
{
    // One table in seven spellings: LF, CRLF and lone CR line ends, no final line end, blank
    // lines, an empty first header cell, and runs of tabs. The last shows that tabs before a gene
    // name or after the last value of a row add no cell.
    const char* const variants[] = {
        "ID\tS1\tS2\ng1\t1.5\t-2\ng2\t3\t4\n",
        "ID\tS1\tS2\r\ng1\t1.5\t-2\r\ng2\t3\t4\r\n",
        "ID\tS1\tS2\rg1\t1.5\t-2\rg2\t3\t4\r",
        "ID\tS1\tS2\ng1\t1.5\t-2\ng2\t3\t4",
        "ID\tS1\tS2\n\n\r\ng1\t1.5\t-2\n\n\ng2\t3\t4\n\n\r\n\r",
        "\tS1\tS2\ng1\t1.5\t-2\ng2\t3\t4\n",
        "ID\t\tS1\t\t\tS2\ng1\t1.5\t\t-2\t\n\tg2\t3\t4\t\t\n",
    };
    for (const char* bytes : variants) {
        Loaded set(write(bytes));
        ASSERT_EQ(set.code, 0) << bytes;
        EXPECT_EQ(set.sampleList(), (std::vector<std::string>{"S1", "S2"})) << bytes;
        EXPECT_EQ(set.geneList(), (std::vector<std::string>{"g1", "g2"})) << bytes;
        EXPECT_EQ(set.values(), (std::vector<double>{1.5, -2, 3, 4})) << bytes;
    }
}

// A byte-order mark is passed over at the very start of the file only;
// anywhere else its bytes are text of the cell they stand in.
TEST_F(ExpressionFileTest, AByteOrderMarkAtTheVeryStart)
{
    // In the second input the mark is followed at once by a tab, so the first header cell is empty
    // once the mark is gone. A hex escape runs on through further hex digits, so text starting
    // with a digit or a letter from A to F could not follow \xBF directly in these literals.
    for (const char* bytes : {"\xEF\xBB\xBFID\tS1\tS2\ng1\t1\t2\n", "\xEF\xBB\xBF\tS1\tS2\ng1\t1\t2\n"}) {
        Loaded set(write(bytes));
        ASSERT_EQ(set.code, 0) << bytes;
        EXPECT_EQ(set.sampleList(), (std::vector<std::string>{"S1", "S2"})) << bytes;
        EXPECT_EQ(set.geneList(), (std::vector<std::string>{"g1"})) << bytes;
        EXPECT_EQ(set.values(), (std::vector<double>{1, 2})) << bytes;
    }
    Loaded later(write("ID\t\xEF\xBB\xBFS1\n\xEF\xBB\xBFg1\t1\n"));
    ASSERT_EQ(later.code, 0);
    EXPECT_EQ(later.sampleList(), (std::vector<std::string>{"\xEF\xBB\xBFS1"}));
    EXPECT_EQ(later.geneList(), (std::vector<std::string>{"\xEF\xBB\xBFg1"}));
    // A mark before a blank first line leaves the header empty, as without it.
    Loaded blankHeader(write("\xEF\xBB\xBF\ng1\t1\n"));
    EXPECT_EQ(blankHeader.code, 20);
    EXPECT_EQ(blankHeader.samples, 0);
}

TEST_F(ExpressionFileTest, NamesKeepBlanksAndRepeats)
{
    // Tabs and line ends separate cells but blanks do not, so "sample one" is a single name. Equal
    // names are neither merged nor refused.
    Loaded set(write("first cell\tsample one\tsample one\nmy gene\t1\t2\nmy gene\t3\t4\n"));
    ASSERT_EQ(set.code, 0);
    EXPECT_EQ(set.sampleList(), (std::vector<std::string>{"sample one", "sample one"}));
    EXPECT_EQ(set.geneList(), (std::vector<std::string>{"my gene", "my gene"}));
}

TEST_F(ExpressionFileTest, ControlRowsKeepTheirPlaceWithoutNameOrValues)
{
    // The prefix that marks a control row is AFFX- in capitals with its hyphen, so affx-low and
    // AFFXnohyphen are ordinary genes. The last row is a control row without a line end, to cover
    // the prefix test at the end of the file.
    Loaded set(write("ID\tA\tB\n"
                     "g1\t1\t2\n"
                     "AFFX-BioB\t5\t6\n"
                     "affx-low\t7\t8\n"
                     "AFFXnohyphen\t9\t10\n"
                     "AFFX-last\t11\t12"));
    ASSERT_EQ(set.code, 0);
    // Control rows count as genes, so the indices of the rows after them do not shift.
    EXPECT_EQ(set.genes, 5);
    EXPECT_EQ(set.geneList(),
              (std::vector<std::string>{"g1", "<null>", "affx-low", "AFFXnohyphen", "<null>"}));
    EXPECT_EQ(set.values(), (std::vector<double>{1, 2, 0, 0, 7, 8, 9, 10, 0, 0}));
}

TEST_F(ExpressionFileTest, ValuesConvertAsFormattedInput)
{
    // Conversion stops at the first character that does not fit: 12abc gives 12, while NA and x1
    // give 0. Leading blanks are skipped, and the hexadecimal 0x1p3 is 1 * 2^3 = 8.
    Loaded set(write("ID\tA\tB\tC\tD\n"
                     "g\t1.5e3\t  -2\t12abc\tNA\n"
                     "h\t0x1p3\t-0\t.5\tx1\n"));
    ASSERT_EQ(set.code, 0);
    EXPECT_EQ(set.values(), (std::vector<double>{1500.0, -2.0, 12.0, 0.0, 8.0, 0.0, 0.5, 0.0}));
    // This is the -0 cell, sample B of gene h. The vector comparison above cannot see its sign,
    // since -0.0 == 0.0.
    EXPECT_TRUE(std::signbit(set.data[1][1]));
}

// A value is refused exactly when the C library's conversion of its cell
// gives NaN or an infinity; a cell without a number still gives 0.0, and a
// value that underflows is finite.  Control rows are not converted at all.
TEST_F(ExpressionFileTest, NonFiniteValuesGive20)
{
    struct Case {
        const char* cell;
        bool refused;
    };
    const Case cases[] = {
        {"nan", true},
        {"NaN", true},
        {"-nan", true},
        {"NAN(123)", true},
        {"nanx", true},
        {"inf", true},
        {"-inf", true},
        {"Infinity", true},
        {" +INF", true},
        {"1e309", true},
        {"-1e309", true},
        {"1.7976931348623159e308", true},  // rounds up beyond the largest double
        {"0x1p1024", true},
        {"-0x1.8p1024", true},
        {"179769313486231590000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000",
         true},
        {"1.7976931348623158e308", false},  // rounds down to the largest double
        {"0x1.fffffffffffffp1023", false},
        {"0x1p10", false},
        {"4.9e-324", false},
        {"1e-400", false},
        {"-1e-400", false},
        {"NA", false},
        {"n", false},
        {"in", false},
        {"x1", false},
        {"-", false},
    };
    for (const Case& c : cases) {
        double library = 0.0;
        // The same conversion run on the bare cell supplies the reference value. When it finds no
        // number, as in NA, library keeps its 0.0, which is also what the reader must store.
        std::sscanf(c.cell, "%lf", &library);
        ASSERT_EQ(!std::isfinite(library), c.refused) << c.cell;  // the table itself

        // The cell first in the file, and last without a final line end.
        const struct {
            std::string bytes;
            int position;  // in values()
        } files[] = {
            {"ID\tA\tB\ng1\t" + std::string(c.cell) + "\t1\ng2\t2\t3\n", 0},
            {"ID\tA\tB\ng1\t1\t2\ng2\t3\t" + std::string(c.cell), 3},
        };
        for (const auto& file : files) {
            Loaded set(write(file.bytes));
            if (c.refused) {
                EXPECT_EQ(set.code, 20) << file.bytes;
                // The arrays are not inspected before this point; what counts is that releasing
                // after a refused value leaves them null.
                set.release();
                EXPECT_TRUE(set.allReleased()) << file.bytes;
            } else {
                ASSERT_EQ(set.code, 0) << file.bytes;
                // Position 0 is g1 under A and position 3 is g2 under B, the two ends of a matrix
                // of two genes by two samples.
                const double value = set.values()[file.position];
                // Compares the bits because == takes -0.0 and 0.0 for equal, and -1e-400
                // underflows to -0.0.
                EXPECT_EQ(std::memcmp(&value, &library, sizeof value), 0) << file.bytes;
            }
            // The verdict does not depend on the outputs asked for.
            int samples = 0, genes = 0;
            // With the three array outputs null no matrix is asked for, yet a cell such as 1e309
            // must still be found and refused.
            EXPECT_EQ(readExpressionFile(write(file.bytes).c_str(), nullptr, nullptr, nullptr,
                                         &samples, &genes),
                      c.refused ? 20 : 0)
                << file.bytes;
        }
    }
    // The cells of a control row are passed over unread.
    Loaded control(write("ID\tA\tB\nAFFX-c\tnan\tinf\ng1\t1\t2\nAFFX-d\t1e309\t-inf\n"));
    ASSERT_EQ(control.code, 0);
    EXPECT_EQ(control.values(), (std::vector<double>{0, 0, 1, 2, 0, 0}));
}

TEST_F(ExpressionFileTest, HeaderShapes)
{
    // The run of two tabs counts as one separator, so no unnamed sample appears in front of the
    // only one.
    Loaded oneSample(write("ID\t\tonly\ng\t3\n"));
    ASSERT_EQ(oneSample.code, 0);
    EXPECT_EQ(oneSample.sampleList(), (std::vector<std::string>{"only"}));
}

// Every gene row, control rows and the last row included, holds its name
// and one value per sample; any other row refuses the file before the
// matrix is allocated, with both counts reported.
TEST_F(ExpressionFileTest, RowsThatDoNotLineUpGive20)
{
    struct Case {
        const char* what;
        std::string bytes;
        int samples;
        int genes;
    };
    // In the first case the rows hold 4, 5, 3 and 4 values, 16 in sum, exactly 4 samples times 4
    // genes; counting cells over the whole file would accept it, so rows must be checked one by
    // one. In the second the first header cell is passed over, leaving 2 samples against rows of 3
    // values. The carriage return splits its row into "g1 1" and "2", which makes 3 rows with g2.
    const Case cases[] = {
        {"a value too many, then one short",
         "ID\tA\tB\tC\tD\ng1\t1\t2\t3\t4\ng2\t4\t5\t1\t0\t9\ng3\t1\t1\t2\ng4\t2\t2\t1\t1\n", 4, 4},
        {"header one cell short, as R writes it", "A\tB\tC\ng1\t1\t2\t3\ng2\t4\t5\t6\n", 2, 2},
        {"surplus value in the last row", "ID\tA\tB\ng1\t1\t2\ng2\t3\t4\t5\n", 2, 2},
        {"surplus value in the last row, no line end", "ID\tA\tB\ng1\t1\t2\ng2\t3\t4\t5", 2, 2},
        {"a blank after the last tab is a cell", "ID\tA\tB\ng1\t1\t2\t \n", 2, 1},
        {"control row with a surplus value", "ID\tA\tB\nAFFX-c\t1\t2\t3\ng1\t1\t2\n", 2, 2},
        {"control row short, the next making up", "ID\tA\tB\nAFFX-c\t1\ng1\t1\t2\t3\n", 2, 2},
        {"a line of tabs only", "ID\tA\tB\ng1\t1\t2\n\t\t\ng2\t3\t4\n", 2, 3},
        {"a carriage return inside a row", "ID\tA\tB\ng1\t1\r2\ng2\t3\t4\n", 2, 3},
        {"no samples, a row with a value", "\ng1\textra\n", 0, 1},
        {"no samples, name-only rows", "\ng1\ng2\n", 0, 2},
    };
    for (const Case& c : cases) {
        Loaded set(write(c.bytes));
        EXPECT_EQ(set.code, 20) << c.what;
        // The counts describe the file as found, before the refusal: a row of the wrong length
        // still counts as a gene.
        EXPECT_EQ(set.samples, c.samples) << c.what;
        EXPECT_EQ(set.genes, c.genes) << c.what;
        EXPECT_EQ(set.data, nullptr) << c.what;
        // Before the release only data and geneNames are held to be null; the sample names are
        // checked after it.
        EXPECT_EQ(set.geneNames, nullptr) << c.what;
        set.release();
        EXPECT_TRUE(set.allReleased()) << c.what;
    }
}

TEST_F(ExpressionFileTest, CorruptedFilesGive20AndReleaseCleanly)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A tab at the end of the header refuses the file, although tabs at the end of a gene row are
    // ignored. A header without a tab names no sample, and a file without gene rows is refused
    // too.
    const Case cases[] = {
        {"header ends in a tab", "ID\tA\tB\t\ng1\t1\t2\n"},
        {"header without tab", "ID\ng1\ng2\n"},
        {"empty file", ""},
        {"header only", "ID\tA\tB"},
        {"header only with line end", "ID\tA\tB\n"},
        {"blank lines after header", "ID\tA\tB\n\n\r\n"},
        {"tabs only after header", "ID\tA\tB\n\t\t\n"},
        {"value missing", "ID\tA\tB\tC\ng1\t1\t2\t3\ng2\t1\t2\ng3\t1\t2\t3\n"},
        {"last row short", "ID\tA\tB\ng1\t1\t2\ng2\t1\n"},
        {"control row short at end", "ID\tA\tB\ng1\t1\t2\nAFFX-x\t1\n"},
    };
    for (const Case& c : cases) {
        Loaded set(write(c.bytes));
        EXPECT_EQ(set.code, 20) << c.what;
        set.release();
        EXPECT_TRUE(set.allReleased()) << c.what;
        set.release();  // a second release frees nothing
    }
}

TEST_F(ExpressionFileTest, ArgumentsAndFileAccess)
{
    std::string good = write("ID\tA\ng\t1\n");
    int samples = 0, genes = 0;
    // The path and both counts are required, and a null in any of these places gives 17; the three
    // array outputs may be null.
    EXPECT_EQ(readExpressionFile(nullptr, nullptr, nullptr, nullptr, &samples, &genes), 17);
    EXPECT_EQ(readExpressionFile(good.c_str(), nullptr, nullptr, nullptr, nullptr, &genes), 17);
    EXPECT_EQ(readExpressionFile(good.c_str(), nullptr, nullptr, nullptr, &samples, nullptr), 17);
    EXPECT_EQ(readExpressionFile(scratch.file("missing").c_str(), nullptr, nullptr, nullptr,
                                 &samples, &genes),
              18);
    // A folder exists, so the answer is 15 rather than the 18 of a missing file.
    EXPECT_EQ(readExpressionFile(scratch.path().c_str(), nullptr, nullptr, nullptr, &samples,
                                 &genes),
              15);
    std::string pipe = scratch.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // No process has the pipe open for writing, so a plain blocking open for reading would hang
    // the test here instead of returning 15.
    EXPECT_EQ(readExpressionFile(pipe.c_str(), nullptr, nullptr, nullptr, &samples, &genes), 15);
    // A count not preset to 0 can never match the header.
    for (int preset : {1, -1, -2147483647}) {
        // Set again on each pass because the call may change it. Even 1, the true number of
        // samples in this file, is refused.
        samples = preset;
        EXPECT_EQ(readExpressionFile(good.c_str(), nullptr, nullptr, nullptr, &samples, &genes),
                  20);
    }
}

TEST_F(ExpressionFileTest, OutputsLeftNullAreNotBuilt)
{
    std::string path = write("ID\tA\tB\ng1\t1\t2\nAFFX-c\t1\t2\ng3\t3\t4\n");
    int samples = 0, genes = 0;
    ASSERT_EQ(readExpressionFile(path.c_str(), nullptr, nullptr, nullptr, &samples, &genes), 0);
    EXPECT_EQ(samples, 2);
    EXPECT_EQ(genes, 3);
    char** geneNames = nullptr;
    // The call before left 2 here, and a count other than 0 would make the next read fail with 20.
    samples = 0;
    ASSERT_EQ(readExpressionFile(path.c_str(), nullptr, nullptr, &geneNames, &samples, &genes), 0);
    // Index 2 and not 1, because the control row between g1 and g3 keeps its slot.
    EXPECT_STREQ(geneNames[2], "g3");
    // Outputs that were never built are passed as null, which the release accepts.
    releaseExpressionData(genes, samples, nullptr, nullptr, &geneNames, nullptr);
    EXPECT_EQ(geneNames, nullptr);
}

TEST_F(ExpressionFileTest, ReleaseFreesTheLabelsToo)
{
    Loaded set(write("ID\tA\ng\t1\n"));
    ASSERT_EQ(set.code, 0);
    // Allocated with calloc, so the release has to give it back with free, not delete.
    set.labels = static_cast<int*>(calloc(1, sizeof(int)));
    set.release();
    EXPECT_EQ(set.labels, nullptr);
    EXPECT_TRUE(set.allReleased());
}

// Bytes outside the format: a NUL byte, in a name or in a value, refuses
// the file (it would end its cell early and shift every later cell), and
// nothing is ever read outside the buffer.
TEST_F(ExpressionFileTest, BytesOutsideTheFormatStayInBounds)
{
    // These inputs are stored files because a std::string built from a literal would end at the
    // first NUL byte.
    const std::string dir = std::string(TEST_DATA_DIR) + "/toolkit/";
    struct Case {
        const char* file;
        int samples;  // reported all the same
        int genes;
    };
    const Case cases[] = {
        {"expression_nul_in_value.txt", 2, 2},  // "1\0" "2": g2 would be lost
        {"expression_nul_cells.txt", 2, 2},
        {"expression_nul_header.txt", 2, 1},
        {"expression_nul_only_body.txt", 2, 2},
    };
    for (const Case& c : cases) {
        Loaded set(dir + c.file);
        EXPECT_EQ(set.code, 20) << c.file;
        EXPECT_EQ(set.samples, c.samples) << c.file;
        EXPECT_EQ(set.genes, c.genes) << c.file;
        // Nothing of the matrix or the gene names is built before the refusal.
        EXPECT_EQ(set.data, nullptr) << c.file;
        EXPECT_EQ(set.geneNames, nullptr) << c.file;
    }
    // The same files without their NUL bytes read as the format says.
    Loaded clean(write("G\tA\tB\ng1\t1\t3\ng2\t4\t5\n"));
    ASSERT_EQ(clean.code, 0);
    EXPECT_EQ(clean.geneList(), (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(clean.values(), (std::vector<double>{1, 3, 4, 5}));

    // The fixed seed makes mt19937 yield the same numbers on each run, so a failing input can be
    // reproduced.
    std::mt19937 random(7);
    // Holds the separators, NUL, the letters of the control prefix and pieces of numbers, so short
    // random texts often touch the format's edges. Being a list of characters and not a string
    // literal, the array has no terminator, and sizeof counts just the 12 choices.
    const char alphabet[] = {'\t', '\n', '\r', '\0', 'A', 'F', 'X', '-', '1', '.', 'e', ' '};
    for (int k = 0; k < 2000; ++k) {
        // Lengths run from 0 to 39, so empty files are among the inputs.
        std::string bytes(random() % 40, ' ');
        for (char& c : bytes)
            c = alphabet[random() % sizeof alphabet];
        Loaded set(write(bytes));
        // Nothing is asserted about the code, since a random text may be valid or not. An access
        // out of bounds would show as a crash or in a memory checker's report.
        if (set.code == 0) {
            for (int i = 0; i < set.genes; ++i)
                for (int j = 0; j < set.samples; ++j)
                    (void)set.data[j][i];
        }
    }
}

}  // namespace
