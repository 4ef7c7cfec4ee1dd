// The table of docs/zip-result-codes.md is the list of zip/result_list.h: a code added, renumbered or
// reworded in one place and not the other fails here. VK_WRITE_DOCS=1 writes the table from the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "zip/result.h"

namespace vkzip {
namespace {

struct Row {
    int value;
    const char* name;
    const char* text;
    const char* meaning;
};

const Row kRows[] = {
#define VKZ_ROW(name, value, text, meaning) {value, #name, text, meaning},
    VKZ_RESULT_LIST(VKZ_ROW)
#undef VKZ_ROW
};

std::string TableFromList() {
    std::string t = "| Code | Name | Text | Meaning |\n|---:|---|---|---|\n";
    for (const Row& r : kRows)
        t += "| " + std::to_string(r.value) + " | `" + r.name + "` | " + r.text + " | " + r.meaning + " |\n";
    return t;
}

// The table in `doc`: from its header line up to the first line that is not part of it.
bool FindTable(const std::string& doc, std::size_t& begin, std::size_t& end) {
    begin = doc.find("| Code | Name |");
    if (begin == std::string::npos) return false;
    end = begin;
    while (end < doc.size() && doc[end] == '|') {
        std::size_t eol = doc.find('\n', end);
        end = eol == std::string::npos ? doc.size() : eol + 1;
    }
    return true;
}

TEST(ResultCodes, TheDocumentedTableIsTheList) {
    const char* src = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "VK_SOURCE_DIR names the source tree";
    const std::string path = std::string(src) + "/docs/zip-result-codes.md";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << path;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string doc = buffer.str();
    std::size_t begin = 0, end = 0;
    ASSERT_TRUE(FindTable(doc, begin, end)) << "no table of codes in " << path;
    const std::string expected = TableFromList();
    if (std::getenv("VK_WRITE_DOCS")) {
        doc.replace(begin, end - begin, expected);
        std::ofstream(path, std::ios::binary) << doc;
        return;
    }
    EXPECT_EQ(doc.substr(begin, end - begin), expected)
        << "docs/zip-result-codes.md and zip/result_list.h differ: run this test with VK_WRITE_DOCS=1";
}

TEST(ResultCodes, EachCodeHasItsNumberAndText) {
    for (const Row& r : kRows) {
        EXPECT_STREQ(ResultText(r.value), r.text) << r.name;
        EXPECT_EQ(r.value == 0, std::string(r.name) == "VKZ_OK") << r.name;
        EXPECT_LE(r.value, 0) << r.name;
    }
    EXPECT_STREQ(ResultText(12), "Success");  // a count of members written
    EXPECT_STREQ(ResultText(-1000), "Unknown error");
}

}  // namespace
}  // namespace vkzip
