// Generates a reproducible folder like a companion application's installation: program files at the
// top (an executable, libraries, a help file) and DATA\ with table files of blank-padded fixed-length
// records (jobs, addresses, crews). The same seed and size give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* kNames[] = {"SMITH",  "JONES",   "TAYLOR", "BROWN",    "WILLIAMS", "WILSON", "JOHNSON",
                        "DAVIES", "PATEL",   "WRIGHT", "ROBINSON", "THOMPSON", "EVANS",  "WALKER",
                        "WHITE",  "ROBERTS", "GREEN",  "HALL",     "WOOD",     "CLARKE"};
const char* kStreets[] = {"HIGH STREET", "STATION ROAD",  "MAIN STREET", "PARK ROAD",
                          "CHURCH ROAD", "CHURCH STREET", "LONDON ROAD", "VICTORIA ROAD",
                          "GREEN LANE",  "MANOR ROAD",    "CHURCH LANE", "PARK AVENUE"};
const char* kTowns[] = {"LONDON", "BRISTOL", "LEEDS",  "YORK",  "BATH",
                        "OXFORD", "READING", "SLOUGH", "LUTON", "DERBY"};
const char* kItems[] = {"PIANO",         "WARDROBE", "BOXES X40",   "FRIDGE",
                        "SOFA 3 SEATER", "BEDS X2",  "GARDEN SHED", "DESK"};

std::mt19937_64 rng;

unsigned R(unsigned n) {
    return static_cast<unsigned>(rng() % n);
}

void Field(std::string& rec, const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    rec += f;
}

void Bin32(std::string& rec, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) rec += static_cast<char>(v >> (8 * i));
}

// One job of the diary: 512 bytes, mostly blank padding as in fixed-length table files.
std::string JobRecord(std::uint32_t id) {
    std::string r;
    Bin32(r, id);
    Bin32(r, 80000 + R(3000));  // date
    Bin32(r, 1 + R(8640000));   // time
    Field(r, kNames[R(20)], 30);
    Field(r, std::to_string(1 + R(200)) + " " + kStreets[R(12)], 40);
    Field(r, kTowns[R(10)], 30);
    Field(r, std::to_string(1 + R(200)) + " " + kStreets[R(12)], 40);
    Field(r, kTowns[R(10)], 30);
    Field(r, std::string(kItems[R(8)]) + ", " + kItems[R(8)], 80);
    Field(r, "TRUCK " + std::to_string(1 + R(12)), 12);
    Field(r, std::string(kNames[R(20)]) + "/" + kNames[R(20)], 40);
    Bin32(r, R(2000));  // volume
    Field(r, R(4) == 0 ? "CUSTOMER WILL PACK FRAGILE ITEMS THEMSELVES" : "", 120);
    r.resize(512, ' ');
    return r;
}

// A table file: a header page, then records, padded to whole 4 KiB pages.
void WriteTable(const fs::path& p, std::uint64_t bytes, std::uint32_t firstId) {
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    if (!f) {
        std::perror(p.string().c_str());
        std::exit(1);
    }
    std::string page(4096, '\0');
    std::memcpy(page.data(), "tOpS\x00\x01", 6);
    std::fwrite(page.data(), 1, page.size(), f);
    std::uint64_t written = page.size();
    std::uint32_t id = firstId;
    std::string buf;
    while (written < bytes) {
        buf.clear();
        while (buf.size() + 512 <= 4096) buf += JobRecord(id++);
        buf.resize(4096, '\0');
        std::fwrite(buf.data(), 1, buf.size(), f);
        written += buf.size();
    }
    std::fclose(f);
}

// A program file: machine-code-like bytes (short repeats with noise) and string tables.
void WriteProgram(const fs::path& p, std::uint64_t bytes) {
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    std::string buf;
    std::uint64_t written = 0;
    std::vector<std::string> snippets;
    for (int i = 0; i < 64; ++i) {
        std::string s;
        for (unsigned k = 0, n = 4 + R(24); k < n; ++k) s += static_cast<char>(R(256));
        snippets.push_back(s);
    }
    while (written < bytes) {
        buf.clear();
        while (buf.size() < 65536) {
            unsigned k = R(10);
            if (k < 6)
                buf += snippets[R(64)];
            else if (k < 8)
                buf += static_cast<char>(R(256));
            else
                buf += std::string("Wayledger ") + kItems[R(8)] + '\0';
        }
        std::fwrite(buf.data(), 1, buf.size(), f);
        written += buf.size();
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_dataset FOLDER MEGABYTES [SEED]\n");
        return 2;
    }
    fs::path root = argv[1];
    std::uint64_t total = std::strtoull(argv[2], nullptr, 10) << 20;
    rng.seed(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    fs::create_directories(root / "DATA");
    // Program files: about 4 % of the set.
    WriteProgram(root / "wayledger.exe", total / 40);
    WriteProgram(root / "wlreport.dll", total / 100);
    WriteProgram(root / "wlprint.dll", total / 200);
    WriteTable(root / "upg.tps", 64 << 10, 1);
    // Data files: one large diary, a few middle-sized tables, many small ones.
    std::uint64_t data = total - total / 40 - total / 100 - total / 200;
    WriteTable(root / "DATA" / "DIARY.TPS", data / 2, 1);
    const char* mid[] = {"CUSTOMER.TPS", "INVOICE.TPS", "QUOTE.TPS", "STOCK.TPS"};
    for (int i = 0; i < 4; ++i) WriteTable(root / "DATA" / mid[i], data / 10, 100000u * (i + 1));
    std::uint64_t rest = data - data / 2 - 4 * (data / 10);
    for (int i = 0; rest > 0; ++i) {
        std::uint64_t n = std::min<std::uint64_t>(rest, (16 + R(240)) << 10);
        char name[32];
        std::snprintf(name, sizeof name, "T%03d.%s", i, i % 3 ? "tps" : "wld");
        WriteTable(root / "DATA" / name, n, 1000000u + i * 1000u);
        rest -= n;
    }
    return 0;
}
