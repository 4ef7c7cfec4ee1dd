#include "zip/support/zip_builder.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

#include "zip/format.h"
#include "zip/winzip_aes.h"
#include "zip/zipcrypto.h"

namespace vkzip::testing {

using namespace vkzip::format;

// Negative window bits make zlib write a raw stream without its own header and checksum, which is
// the form a zip member holds. The buffer is sized from deflateBound, so one call with Z_FINISH
// must reach the end of the stream; any other result throws.
std::vector<std::uint8_t> Deflate(const std::string& data) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate");
    std::vector<std::uint8_t> out(deflateBound(&z, data.size()) + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

namespace {

// What Build needs to write one member. `payload` is everything between the local header and the
// next record, including encryption headers and codes, while `crc` and `uncompressed` are what the
// headers will claim, which a planned fault can make untrue.
struct Encoded {
    std::vector<std::uint8_t> payload;
    std::uint32_t crc = 0;
    std::uint64_t uncompressed = 0;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::vector<std::uint8_t> aesExtra;
};

Encoded Encode(const MemberSpec& m) {
    Encoded e;
    e.uncompressed = m.data.size();
    e.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
    if (m.method == 8) {
        e.payload = Deflate(m.data);
    } else {
        e.payload.assign(m.data.begin(), m.data.end());
    }
    if (m.truncatePayload) e.payload.resize(e.payload.size() - m.truncatePayload);
    e.method = m.method;
    if (m.descriptor) e.flags |= kFlagDataDescriptor;
    if (m.utf8) e.flags |= kFlagUtf8;
    if (m.crc) e.crc = *m.crc;
    if (m.crypt == Crypt::ZipCrypto) {
        e.flags |= kFlagEncrypted;
        zipcrypto::Keys keys(m.password);
        std::uint8_t header[zipcrypto::kHeaderLength];
        for (std::size_t i = 0; i < sizeof header; ++i) header[i] = static_cast<std::uint8_t>(0x35 + 7 * i);
        header[11] =
            m.descriptor ? static_cast<std::uint8_t>(m.dosTime >> 8) : static_cast<std::uint8_t>(e.crc >> 24);
        keys.Encrypt(header, sizeof header);
        keys.Encrypt(e.payload.data(), e.payload.size());
        e.payload.insert(e.payload.begin(), header, header + sizeof header);
    } else if (m.crypt == Crypt::Aes) {
        e.flags |= kFlagEncrypted;
        std::vector<std::uint8_t> salt(aes::SaltLength(m.aesStrength));
        for (std::size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<std::uint8_t>(0xA0 + i);
        auto enc = aes::Encryptor::Create(m.password, m.aesStrength, salt);
        if (!enc) throw std::runtime_error("aes");
        if (!enc->Encrypt(e.payload.data(), e.payload.size())) throw std::runtime_error("aes");
        std::uint8_t code[aes::kCodeLength];
        enc->Finish(code);
        if (m.corruptAesCode) code[9] ^= 0x01;
        auto h = enc->Header();
        std::vector<std::uint8_t> p(h.begin(), h.end());
        p.insert(p.end(), e.payload.begin(), e.payload.end());
        p.insert(p.end(), code, code + sizeof code);
        e.payload = std::move(p);
        AesExtra a;
        a.vendorVersion = static_cast<std::uint16_t>(m.aesVersion);
        a.strength = static_cast<std::uint16_t>(m.aesStrength);
        a.actualMethod = m.method;
        WriteAesExtra(e.aesExtra, a);
        e.method = kMethodAes;
        if (m.aesVersion == 2) e.crc = 0;
    }
    if (m.uncompressedSize) e.uncompressed = *m.uncompressedSize;
    return e;
}

}  // namespace

BuiltArchive Build(const ArchiveSpec& plan) {
    BuiltArchive out;
    std::vector<std::uint8_t>& b = out.bytes;
    std::vector<std::uint8_t> central;
    for (const auto& m : plan.members) {
        Encoded e = Encode(m);
        std::uint64_t offset = b.size();
        out.localOffsets.push_back(offset);
        LocalHeader l;
        l.flags = e.flags;
        l.method = m.localMethod.value_or(e.method);
        l.dosTime = m.dosTime;
        l.dosDate = m.dosDate;
        l.name = m.localName.value_or(m.name);
        l.extra = e.aesExtra;
        l.extra.insert(l.extra.end(), m.extra.begin(), m.extra.end());
        if (!m.descriptor) {
            l.crc32 = m.localCrc.value_or(e.crc);
            l.compressedSize = static_cast<std::uint32_t>(e.payload.size());
            l.uncompressedSize = static_cast<std::uint32_t>(e.uncompressed);
        }
        if (m.zip64) {
            l.versionNeeded = 45;
            l.compressedSize = l.uncompressedSize = k32Max;
            WriteZip64Extra(l.extra,
                            {m.descriptor ? 0 : e.uncompressed, m.descriptor ? 0 : e.payload.size()});
        }
        WriteLocalHeader(b, l);
        b.insert(b.end(), e.payload.begin(), e.payload.end());
        if (m.descriptor) WriteDataDescriptor(b, e.crc, e.payload.size(), e.uncompressed, m.zip64);

        CentralHeader c;
        c.versionMadeBy = m.versionMadeBy;
        c.versionNeeded = m.zip64 ? 45 : 20;
        c.flags = e.flags;
        c.method = e.method;
        c.dosTime = m.dosTime;
        c.dosDate = m.dosDate;
        c.crc32 = e.crc;
        c.compressedSize = static_cast<std::uint32_t>(e.payload.size());
        c.uncompressedSize = static_cast<std::uint32_t>(e.uncompressed);
        c.externalAttributes = m.externalAttributes;
        c.localHeaderOffset = static_cast<std::uint32_t>(offset);
        c.name = m.name;
        if (m.zip64) {
            c.compressedSize = c.uncompressedSize = c.localHeaderOffset = k32Max;
            WriteZip64Extra(c.extra, {e.uncompressed, e.payload.size(), offset});
        }
        c.extra.insert(c.extra.end(), e.aesExtra.begin(), e.aesExtra.end());
        c.extra.insert(c.extra.end(), m.extra.begin(), m.extra.end());
        WriteCentralHeader(central, c);
    }
    out.centralOffset = b.size();
    b.insert(b.end(), central.begin(), central.end());
    EndRecord end;
    end.entriesOnDisk = end.entriesTotal = static_cast<std::uint16_t>(plan.members.size());
    end.centralSize = static_cast<std::uint32_t>(central.size());
    end.centralOffset = static_cast<std::uint32_t>(out.centralOffset);
    end.comment = plan.comment;
    if (plan.zip64End) {
        Zip64EndRecord e64;
        e64.entriesOnDisk = e64.entriesTotal = plan.members.size();
        e64.centralSize = central.size();
        e64.centralOffset = out.centralOffset;
        std::uint64_t at = b.size();
        WriteZip64EndRecord(b, e64);
        Zip64Locator loc;
        loc.endOffset = at;
        WriteZip64Locator(b, loc);
        end.entriesOnDisk = end.entriesTotal = k16Max;
        end.centralSize = end.centralOffset = k32Max;
    }
    out.endOffset = b.size();
    WriteEndRecord(b, end);
    return out;
}

namespace {

// Appends a central entry for a member whose local header is at `offset`.
void AddCentral(std::vector<std::uint8_t>& central, const std::string& name, std::uint16_t method,
                std::uint32_t crc, std::uint64_t comp, std::uint64_t uncomp, std::uint64_t offset) {
    CentralHeader c;
    c.method = method;
    c.crc32 = crc;
    c.compressedSize = static_cast<std::uint32_t>(comp);
    c.uncompressedSize = static_cast<std::uint32_t>(uncomp);
    c.localHeaderOffset = static_cast<std::uint32_t>(offset);
    c.name = name;
    WriteCentralHeader(central, c);
}

void Finish(std::vector<std::uint8_t>& b, const std::vector<std::uint8_t>& central, std::uint16_t count) {
    EndRecord end;
    end.entriesOnDisk = end.entriesTotal = count;
    end.centralSize = static_cast<std::uint32_t>(central.size());
    // The size of `b` is the directory's offset only until the next line appends the directory.
    end.centralOffset = static_cast<std::uint32_t>(b.size());
    b.insert(b.end(), central.begin(), central.end());
    WriteEndRecord(b, end);
}

std::uint32_t Crc(const std::vector<std::uint8_t>& d) {
    return static_cast<std::uint32_t>(crc32(0, d.data(), static_cast<uInt>(d.size())));
}

}  // namespace

std::vector<std::uint8_t> BuildStoredOverlap() {
    std::string inner = "inner member data";
    LocalHeader li;
    li.name = "inner.tps";
    li.crc32 = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(inner.data()), static_cast<uInt>(inner.size())));
    li.compressedSize = li.uncompressedSize = static_cast<std::uint32_t>(inner.size());
    // The inner member's header and data together become the stored data of the outer one, so the
    // outer CRC and sizes cover both.
    std::vector<std::uint8_t> innerRecord;
    WriteLocalHeader(innerRecord, li);
    innerRecord.insert(innerRecord.end(), inner.begin(), inner.end());

    std::vector<std::uint8_t> b, central;
    LocalHeader lo;
    lo.name = "outer.tps";
    lo.crc32 = Crc(innerRecord);
    lo.compressedSize = lo.uncompressedSize = static_cast<std::uint32_t>(innerRecord.size());
    WriteLocalHeader(b, lo);
    // The inner header starts right after the outer one, at 30 fixed bytes plus 9 for the name, or
    // 39. The outer data runs from 39 over the 56 bytes of the inner record, so both entries claim
    // the same bytes.
    std::uint64_t innerOffset = b.size();
    b.insert(b.end(), innerRecord.begin(), innerRecord.end());
    AddCentral(central, "outer.tps", 0, lo.crc32, innerRecord.size(), innerRecord.size(), 0);
    AddCentral(central, "inner.tps", 0, li.crc32, inner.size(), inner.size(), innerOffset);
    Finish(b, central, 2);
    return b;
}

std::vector<std::uint8_t> BuildQuotedOverlap(int members) {
    // The kernel: one deflate stream of a large run, shared by every member.
    std::string run(1 << 20, 'a');
    std::vector<std::uint8_t> kernel = Deflate(run);
    std::uint32_t kernelCrc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(run.data()), static_cast<uInt>(run.size())));
    // Built back to front: member i's data = stored block quoting member i+1's local header, then
    // member i+1's data.
    struct Built {
        std::string name;
        std::vector<std::uint8_t> header;  // local header
        std::vector<std::uint8_t> data;    // compressed data
        std::uint32_t crc;
        std::uint64_t uncompressed;
    };
    // `members` must be at least 1, because the layout below starts from the first element, and
    // must fit the 16-bit count of the end record.
    std::vector<Built> built(static_cast<std::size_t>(members));
    std::vector<std::uint8_t> data = kernel;
    std::uint32_t crc = kernelCrc;
    std::uint64_t uncompressed = run.size();
    std::vector<std::uint8_t> plainPrefix;  // what the quoting adds before the kernel's output
    // At the top of each round `data`, `crc` and `uncompressed` describe member i; the rest of the
    // round prepares them for member i-1. With three members, member 2 holds the bare kernel,
    // member 1 a quoted header 2 and the kernel, and member 0 quoted headers 1 and 2 and the
    // kernel.
    for (int i = members - 1; i >= 0; --i) {
        Built& m = built[static_cast<std::size_t>(i)];
        m.name = "bomb" + std::to_string(i) + ".tps";
        m.data = data;
        m.crc = crc;
        m.uncompressed = uncompressed;
        LocalHeader l;
        l.method = 8;
        l.name = m.name;
        l.crc32 = m.crc;
        l.compressedSize = static_cast<std::uint32_t>(m.data.size());
        l.uncompressedSize = static_cast<std::uint32_t>(m.uncompressed);
        WriteLocalHeader(m.header, l);
        // The next member outward quotes this header in a non-final stored block.
        std::vector<std::uint8_t> quoted;
        std::uint16_t len = static_cast<std::uint16_t>(m.header.size());
        // A zero byte opens a stored block that is not the last; the length and its complement
        // follow, low byte first. A 39-byte header gives 00 27 00 D8 FF. Stored blocks end on a
        // byte boundary, so the next block can follow directly.
        quoted.push_back(0x00);
        quoted.push_back(static_cast<std::uint8_t>(len));
        quoted.push_back(static_cast<std::uint8_t>(len >> 8));
        quoted.push_back(static_cast<std::uint8_t>(~len));
        quoted.push_back(static_cast<std::uint8_t>(~len >> 8));
        quoted.insert(quoted.end(), m.header.begin(), m.header.end());
        quoted.insert(quoted.end(), data.begin(), data.end());
        // Outer quotes come out first when inflating, so each new header goes to the front of the
        // prefix.
        plainPrefix.insert(plainPrefix.begin(), m.header.begin(), m.header.end());
        std::string plain(plainPrefix.begin(), plainPrefix.end());
        crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size())));
        // Joins the CRC of the prefix with that of the kernel's output, which saves running over
        // the megabyte again for each member. The length passed is that of the second part.
        crc = static_cast<std::uint32_t>(crc32_combine(crc, kernelCrc, static_cast<z_off_t>(run.size())));
        // Each quoted header adds its own length to the output: 1048576 bytes for the innermost
        // member, then 1048615 and 1048654 with headers of 39 bytes.
        uncompressed = plain.size() + run.size();
        data = std::move(quoted);
    }
    // File layout: member 0's header, then its data, which contains every other header and the kernel.
    std::vector<std::uint8_t> b = built[0].header;
    std::vector<std::uint64_t> offsets;
    offsets.push_back(0);
    std::uint64_t at = b.size();
    for (int i = 1; i < members; ++i) {
        // With 39-byte headers the first three offsets are 0, 44 and 88: each header lies 5 bytes
        // after the end of the one before.
        at += 5;  // the stored-block header
        offsets.push_back(at);
        at += built[static_cast<std::size_t>(i)].header.size();
    }
    b.insert(b.end(), built[0].data.begin(), built[0].data.end());
    std::vector<std::uint8_t> central;
    for (int i = 0; i < members; ++i) {
        const Built& m = built[static_cast<std::size_t>(i)];
        AddCentral(central, m.name, 8, m.crc, m.data.size(), m.uncompressed,
                   offsets[static_cast<std::size_t>(i)]);
    }
    Finish(b, central, static_cast<std::uint16_t>(members));
    return b;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a file that could not be opened is reported here too.
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string ReadFileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A marker instead of an exception, so a comparison with the expected content fails and shows
    // that the file was not there.
    if (!f) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace vkzip::testing
