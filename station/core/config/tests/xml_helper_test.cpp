#include <cstdlib>
#include <cstring>

#include "station/core/config/KelvaneXML.h"
#include "station/core/config/XMLHelper.h"
#include "station/core/config/tests/xml_test_support.h"

namespace {

class XMLHelperTest : public xml_file_test
{
};

// Load failures must give their codes and texts and leave a reader that finds nothing.
TEST_F(XMLHelperTest, LoadReportsOpenAndReadFailures)
{
    XMLHelper xml("Kelvane");
    const std::string missing = (dir_ / "none.xml").string();
    EXPECT_EQ(xml.load(missing.c_str()), XMLHelper::error_open);
    EXPECT_EQ(xml.error_text(), "Unable to open XML File " + missing);
    EXPECT_EQ(xml.load(write("").c_str()), XMLHelper::error_read);
    EXPECT_EQ(xml.error_text().rfind("Unable to read XML File ", 0), 0u);
    EXPECT_EQ(xml.load(dir_.c_str()), XMLHelper::error_read);
    EXPECT_EQ(xml.find_section("Encoder"), 0);
    std::int32_t out = 5;
    EXPECT_EQ(xml.get_long("PPI", out), 0);
    EXPECT_EQ(out, 5);
    EXPECT_FALSE(xml.is_open());
}

// An error text with a long path must stay within its 128 characters.
TEST_F(XMLHelperTest, ErrorTextIsBounded)
{
    XMLHelper xml("Kelvane");
    const std::string path = "/nonexistent/" + std::string(300, 'p');
    xml.load(path.c_str());
    EXPECT_EQ(xml.error_text().size(), 127u);
}

// A string value must be cut to the caller's buffer and always terminated there.
TEST_F(XMLHelperTest, StringOutputIsBoundedByItsBuffer)
{
    XMLHelper xml("Kelvane");
    ASSERT_EQ(xml.load(write("<Kelvane><Name>abcdefgh</Name></Kelvane>").c_str()), 0);
    char small[5];
    std::memset(small, 'x', sizeof small);
    char guard = 'g';
    EXPECT_EQ(xml.get_string("Name", small, 4), 1);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(small[4], 'x');
    EXPECT_EQ(guard, 'g');
}

// Without a rewind, finds walk sections in document order; a rewind starts over.
TEST_F(XMLHelperTest, SectionsInDocumentOrder)
{
    XMLHelper xml("Kelvane");
    ASSERT_EQ(xml.load(write("<Kelvane><S><V>1</V></S><S><V>2</V></S><X>0</X></Kelvane>").c_str()),
              0);
    std::int32_t v = 0;
    ASSERT_EQ(xml.find_section("S"), 1);
    xml.get_long("V", v);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(xml.find_section("S"), 1);
    xml.enter_section();
    xml.get_long("V", v);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(xml.find_section("S"), 0);
    xml.rewind();
    ASSERT_EQ(xml.find_section("S"), 1);
    xml.get_long("V", v);
    EXPECT_EQ(v, 1);
}

// A value search must stay inside its section, and successive finds walk its values.
TEST_F(XMLHelperTest, ValueSearchStaysInsideTheSection)
{
    XMLHelper xml("Kelvane");
    ASSERT_EQ(xml.load(write("<Kelvane><A><V>1</V><V>2</V></A><V>3</V></Kelvane>").c_str()), 0);
    ASSERT_EQ(xml.find_section("A"), 1);
    std::int32_t v = 0;
    EXPECT_EQ(xml.get_int("V", v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(xml.get_int("V", v), 1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(xml.get_int("V", v), 0);
    xml.enter_section();
    EXPECT_EQ(xml.value_exists("V"), 1);
}

// After a failed section search (no rewind) the value search runs on past the old section;
// taking back a terminator at the cursor's new end wrote the saved '<' over the document.
TEST_F(XMLHelperTest, ReadsAfterAFailedSectionSearchLeaveTheDocumentAsItWas)
{
    XMLHelper xml("Kelvane");
    ASSERT_EQ(xml.load(write("<Kelvane><A><V>1</V></A><N><V>2</V>8</N></Kelvane>").c_str()), 0);
    ASSERT_EQ(xml.find_section("A"), 1);
    EXPECT_EQ(xml.find_section("C"), 0);
    std::int32_t v = 0;
    EXPECT_EQ(xml.get_long("V", v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(xml.get_long("V", v), 1);
    EXPECT_EQ(v, 2);
    xml.enter_section();
    xml.rewind();
    char text[32];
    ASSERT_EQ(xml.get_string("N", text, sizeof text), 1);
    EXPECT_STREQ(text, "<V>2</V>8");
}

// Subsections must be found inside the current section and searched from their start.
TEST_F(XMLHelperTest, Subsections)
{
    XMLHelper xml("Kelvane");
    ASSERT_EQ(xml.load(write("<Kelvane><A><B><V>7</V><W>8</W></B><V>9</V></A></Kelvane>").c_str()),
              0);
    ASSERT_EQ(xml.find_section("A"), 1);
    ASSERT_EQ(xml.find_subsection("B"), 1);
    std::int32_t v = 0;
    xml.get_long("W", v);
    EXPECT_EQ(v, 8);
    xml.enter_subsection();
    xml.get_long("V", v);
    EXPECT_EQ(v, 7);
    xml.enter_section();
    xml.get_long("V", v);
    EXPECT_EQ(v, 7);
    xml.rewind();
    ASSERT_EQ(xml.find_section("A"), 1);
    EXPECT_EQ(xml.find_subsection("C"), 0);
}

// Reset must drop the document so that nothing is found any more.
TEST_F(XMLHelperTest, ResetDropsTheDocument)
{
    XMLHelper xml("Kelvane");
    ASSERT_EQ(xml.load(write("<Kelvane><A></A></Kelvane>").c_str()), 0);
    xml.reset();
    EXPECT_EQ(xml.find_section("A"), 0);
}

// What the writer produces must be well-formed XML to a standard parser and read back the
// same through the reader.
TEST_F(XMLHelperTest, WrittenFileIsWellFormedAndReadsBack)
{
    const std::string path = (dir_ / "out.xml").string();
    {
        XMLHelper xml("Kelvane");
        ASSERT_EQ(xml.open_write(path.c_str()), 1);
        EXPECT_TRUE(xml.is_write_open());
        EXPECT_EQ(xml.write_comment(1, "written by the test"), 1);
        EXPECT_EQ(xml.open_element(1, "Encoder"), 1);
        EXPECT_EQ(xml.write_value(2, "PPI", std::int32_t(32)), 1);
        EXPECT_EQ(xml.write_value(2, "ImageInches", std::int16_t(12)), 1);
        EXPECT_EQ(xml.write_value(2, "ResReductionFactor", 2L), 1);
        EXPECT_EQ(xml.write_text(2, "Standard", "False"), 1);
        EXPECT_EQ(xml.close_element(1, "Encoder"), 1);
        EXPECT_EQ(xml.open_element(1, "Camera"), 1);
        EXPECT_EQ(xml.write_value(2, "ExposureTime", 17.5), 1);
        EXPECT_EQ(xml.close_element(1, "Camera"), 1);
        xml.close_write();
        EXPECT_FALSE(xml.is_write_open());
    }
    const std::string command = "xmllint --noout '" + path + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "<Kelvane>");
    // The reader takes the root tags as the file's very first and last bytes, so the writer's
    // final line feed is the one difference it tolerates by not finding anything after it.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("        <PPI>32</PPI>\n"), std::string::npos);
    EXPECT_NE(text.find("<ExposureTime>17.500000</ExposureTime>"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    KelvaneXML reader(path.c_str());
    ASSERT_EQ(reader.find_encoder_section(), 1);
    EXPECT_EQ(reader.ppi(), 32);
    EXPECT_EQ(reader.image_inches(), 12);
    EXPECT_EQ(reader.res_reduction_factor(), 2);
    EXPECT_FALSE(reader.standard());
    ASSERT_EQ(reader.find_camera_section(), 1);
    EXPECT_DOUBLE_EQ(reader.exposure_time(), 17.5);
}

// A line too long for the 256-character buffer must be refused whole, never cut into a broken
// element, and a deep indentation must stay within its 32 characters.
TEST_F(XMLHelperTest, WriterRefusesOverlongLines)
{
    const std::string path = (dir_ / "long.xml").string();
    XMLHelper xml("Kelvane");
    EXPECT_EQ(xml.write_line(), 0);
    ASSERT_EQ(xml.open_write(path.c_str()), 1);
    EXPECT_EQ(xml.write_text(1, "Name", std::string(300, 'n').c_str()), 0);
    EXPECT_EQ(xml.open_element(20, "Deep"), 1);
    xml.close_write();
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    EXPECT_EQ(line, std::string(28, ' ') + "<Deep>");
}

// Replacing a file must leave the new content under the target's name.
TEST_F(XMLHelperTest, ReplaceFileMovesTheTemporary)
{
    const std::string target = write("old", "target.xml");
    const std::string temp = write("new", "temp.xml");
    EXPECT_TRUE(XMLHelper::replace_file(temp.c_str(), target.c_str()));
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(std::filesystem::exists(temp));
}

} // namespace
