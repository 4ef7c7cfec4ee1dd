/*
 * Turns a Deflate64 bit stream into bytes, pulling compressed input through one callback and
 * pushing decoded output through another. Decode creates a Decoder, whose loop reads a block
 * header and then either copies raw bytes or decodes Huffman symbols. The bit reader is shared by
 * all blocks, since a block can start in the middle of a byte. Each decoded byte goes through a
 * circular window that serves both as match history and as output buffer, so output is delivered
 * when the window fills and once more at the end. Errors at any depth are thrown as Failure and
 * become the returned status.
 */
#include "zip/inflate64.h"

#include <array>
#include <vector>

namespace vkzip::inflate64 {
namespace {

constexpr int kMaxBits = 15;
constexpr std::size_t kWindow = 65536;
constexpr int kFastBits = 9;  // codes this short or shorter are found with one table look-up

// Thrown inside the decoder only, caught by Decode.
struct Failure {
    Status status;
};

// Bits wait in bits_ with the next one lowest, and count_ says how many are valid. Bits above
// count_ stay zero, which is what lets new bytes be ORed in and gives Peek its zero padding.
class BitReader {
  public:
    explicit BitReader(const Input& input) : input_(input), buf_(64 * 1024) {}

    // The next `n` bits (n <= 24), least significant first.
    std::uint32_t Bits(int n) {
        // Bytes are added only while fewer than n bits are held, so with n at most 24 the buffer
        // peaks at 23 + 8 = 31 bits and fits 32. With n = 0 nothing is read and the result is 0,
        // which the codes without extra bits rely on.
        while (count_ < n) {
            bits_ |= static_cast<std::uint32_t>(Next()) << count_;
            count_ += 8;
        }
        std::uint32_t v = bits_ & ((1u << n) - 1);
        bits_ >>= n;
        count_ -= n;
        return v;
    }
    // Up to `n` bits without using them; fewer (zero-padded) when the input has ended.
    std::uint32_t Peek(int n, int& available) {
        while (count_ < n && !ended_) {
            // Unlike Bits, running out of input is no error here: the last code of a stream may be
            // shorter than the bits asked for.
            if (pos_ == len_ && !Refill()) break;
            bits_ |= static_cast<std::uint32_t>(buf_[pos_++]) << count_;
            count_ += 8;
        }
        available = count_ < n ? count_ : n;
        return bits_ & ((1u << n) - 1);
    }
    void Drop(int n) {
        bits_ >>= n;
        count_ -= n;
    }
    void AlignToByte() {
        // Only the partial byte goes; whole bytes that Peek fetched early stay. With 13 bits held,
        // 5 are dropped and 8 remain for Byte.
        bits_ >>= count_ % 8;
        count_ -= count_ % 8;
    }
    // The next whole byte, once aligned (it may still sit in the bit buffer).
    std::uint8_t Byte() {
        if (count_ >= 8) {
            auto b = static_cast<std::uint8_t>(bits_);
            Drop(8);
            return b;
        }
        return Next();
    }
    // True when whole bytes of input remain after the stream (only a partial byte may be left).
    [[nodiscard]] bool MoreInput() {
        // Peek can have moved a whole unused byte into the bit buffer, so that is checked before
        // the input.
        if (count_ >= 8) return true;
        return pos_ < len_ || Refill();
    }

  private:
    std::uint8_t Next() {
        if (pos_ == len_ && !Refill()) throw Failure{Status::Truncated};
        return buf_[pos_++];
    }
    [[nodiscard]] bool Refill() {
        // Once the input has returned 0 it is not called again. The old buffer contents are
        // overwritten, so callers come here only when pos_ has reached len_.
        if (ended_) return false;
        len_ = input_(buf_.data(), buf_.size());
        pos_ = 0;
        if (len_ == 0) ended_ = true;
        return len_ > 0;
    }
    const Input& input_;
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0, len_ = 0;
    bool ended_ = false;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

// A canonical Huffman code: counts of codes per length and the symbols in code order, plus a
// table for the short codes.
struct Huffman {
    std::array<std::uint16_t, kMaxBits + 1> count{};
    std::array<std::uint16_t, 320> symbol{};
    // Index: the next kFastBits bits. Entry: symbol << 4 | length, or 0 for "longer code".
    std::array<std::uint16_t, 1u << kFastBits> fast{};
};

// Huffman codes arrive with their first bit lowest in the buffer, so a code must be mirrored
// before it can index the fast table: 110 becomes 011.
std::uint32_t Reverse(std::uint32_t code, int length) {
    std::uint32_t r = 0;
    for (int i = 0; i < length; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

// Builds the code for `n` symbols with the given lengths. False when the lengths over-subscribe
// the code; an incomplete code is allowed (deflate permits it for a single distance code), and a
// bit pattern it leaves out is rejected when met.
[[nodiscard]] bool Build(Huffman& h, const std::uint8_t* lengths, int n) {
    h.count.fill(0);
    h.fast.fill(0);
    for (int i = 0; i < n; ++i) ++h.count[lengths[i]];
    // Length 0 means an unused symbol, which must not take up code space.
    h.count[0] = 0;
    // left counts the codes still free at each length: it doubles with every extra bit and drops
    // by the codes used. Lengths {2, 1, 2} give 2 - 1 = 1, then 2 - 2 = 0, a complete code.
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left <<= 1;
        left -= h.count[len];
        if (left < 0) return false;
    }
    std::array<std::uint16_t, kMaxBits + 2> offs{};
    for (int len = 1; len <= kMaxBits; ++len)
        offs[len + 1] = static_cast<std::uint16_t>(offs[len] + h.count[len]);
    // Sorts symbols by length, then by value, which is the canonical code order. Lengths {2, 1, 2}
    // give the order 1, 0, 2 with codes 0, 10 and 11.
    for (int i = 0; i < n; ++i)
        if (lengths[i] != 0) h.symbol[offs[lengths[i]]++] = static_cast<std::uint16_t>(i);
    // The fast table: walk the codes in canonical order.
    std::uint32_t code = 0;
    int index = 0;
    for (int len = 1; len <= kFastBits; ++len) {
        for (int k = 0; k < h.count[len]; ++k, ++index, ++code) {
            std::uint32_t rev = Reverse(code, len);
            // The bits above a short code belong to whatever follows, so its entry is repeated for
            // every value of them: a 2-bit code mirrored to 01 fills 1, 5, 9 and so on.
            for (std::uint32_t fill = rev; fill < (1u << kFastBits); fill += 1u << len)
                h.fast[fill] = static_cast<std::uint16_t>((h.symbol[index] << 4) | len);
        }
        code <<= 1;
    }
    return true;
}

[[nodiscard]] int DecodeSymbol(BitReader& in, const Huffman& h) {
    int available = 0;
    std::uint32_t peek = in.Peek(kFastBits, available);
    std::uint16_t e = h.fast[peek];
    // Near the end of input the padding zeros could complete a code that is not really there. A
    // match longer than the available bits therefore goes to the slow path, which reports the
    // truncation.
    if (e != 0 && (e & 15) <= available) {
        in.Drop(e & 15);
        return e >> 4;
    }
    // Bit by bit, as the code is canonical (first code of each length, in order).
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        code |= static_cast<int>(in.Bits(1));
        int count = h.count[len];
        // first is the lowest code of this length and index the position of its symbol. With codes
        // 0, 10 and 11, reading 1 then 1 gives code 3, first 2 and index 1, so symbol[2] is
        // returned.
        if (code - count < first) return h.symbol[index + (code - first)];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    throw Failure{Status::Invalid};  // a pattern the code leaves out
}

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr std::uint32_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                         49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                         2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                         7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

class Decoder {
  public:
    Decoder(const Input& input, const Output& output) : in_(input), output_(output), window_(kWindow) {}

    [[nodiscard]] Status Run() {
        bool last = false;
        while (!last) {
            last = in_.Bits(1) != 0;
            switch (in_.Bits(2)) {
                case 0:
                    Stored();
                    break;
                case 1:
                    Fixed();
                    break;
                case 2:
                    Dynamic();
                    break;
                default:
                    throw Failure{Status::Invalid};
            }
        }
        Flush();
        // Reached only after all output has been accepted, so Trailing still means a completely
        // decoded stream.
        return in_.MoreInput() ? Status::Trailing : Status::Done;
    }

  private:
    void Put(std::uint8_t b) {
        ++total_;
        window_[pos_++] = b;
        if (pos_ == kWindow) {
            // The flush must come before pos_ returns to 0, as the next bytes overwrite the oldest
            // ones in the window.
            Flush();
            pos_ = 0;
            wrapped_ = true;
        }
    }
    void Flush() {
        if (pos_ > flushed_ && !output_(window_.data() + flushed_, pos_ - flushed_))
            throw Failure{Status::Stopped};
        flushed_ = pos_ == kWindow ? 0 : pos_;
    }

    void Stored() {
        in_.AlignToByte();
        std::uint32_t len = in_.Byte();
        len |= static_cast<std::uint32_t>(in_.Byte()) << 8;
        std::uint32_t nlen = in_.Byte();
        nlen |= static_cast<std::uint32_t>(in_.Byte()) << 8;
        // The length is followed by its complement: 5 is stored with 0xFFFA. The mask removes the
        // high bits that ~ sets in the 32-bit value.
        if (len != (~nlen & 0xFFFFu)) throw Failure{Status::Invalid};
        while (len-- > 0) Put(in_.Byte());
    }

    void Fixed() {
        // The fixed tables are built on first use and kept for later blocks of the same stream.
        if (!fixedBuilt_) {
            std::uint8_t lengths[320];
            int i = 0;
            for (; i < 144; ++i) lengths[i] = 8;
            for (; i < 256; ++i) lengths[i] = 9;
            for (; i < 280; ++i) lengths[i] = 7;
            for (; i < 288; ++i) lengths[i] = 8;
            (void)Build(fixedLit_, lengths, 288);  // the fixed codes are complete: never refused
            for (i = 0; i < 32; ++i) lengths[i] = 5;
            (void)Build(fixedDist_, lengths, 32);
            fixedBuilt_ = true;
        }
        Codes(fixedLit_, fixedDist_);
    }

    void Dynamic() {
        int nlen = static_cast<int>(in_.Bits(5)) + 257;
        int ndist = static_cast<int>(in_.Bits(5)) + 1;  // all 32 distance codes exist here
        int ncode = static_cast<int>(in_.Bits(4)) + 4;
        if (nlen > 286) throw Failure{Status::Invalid};
        static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::uint8_t lengths[320] = {};
        // These 3-bit lengths borrow the start of the array. That is harmless because lencode is
        // built from them before the loop below overwrites at least 258 entries.
        for (int i = 0; i < ncode; ++i) lengths[kOrder[i]] = static_cast<std::uint8_t>(in_.Bits(3));
        Huffman lencode;
        if (!Build(lencode, lengths, 19)) throw Failure{Status::Invalid};
        int index = 0;
        // Literal and distance lengths form one sequence, so a repeat may run across the boundary
        // between them. The total is at most 286 + 32 = 318, within the array.
        while (index < nlen + ndist) {
            int sym = DecodeSymbol(in_, lencode);
            if (sym < 16) {
                lengths[index++] = static_cast<std::uint8_t>(sym);
                continue;
            }
            std::uint8_t value = 0;
            int repeat = 0;
            if (sym == 16) {
                if (index == 0) throw Failure{Status::Invalid};
                value = lengths[index - 1];
                repeat = 3 + static_cast<int>(in_.Bits(2));
            } else if (sym == 17) {
                repeat = 3 + static_cast<int>(in_.Bits(3));
            } else {
                repeat = 11 + static_cast<int>(in_.Bits(7));
            }
            if (index + repeat > nlen + ndist) throw Failure{Status::Invalid};
            while (repeat-- > 0) lengths[index++] = value;
        }
        if (lengths[256] == 0) throw Failure{Status::Invalid};  // no end-of-block code
        Huffman lit, dist;
        if (!Build(lit, lengths, nlen) || !Build(dist, lengths + nlen, ndist)) throw Failure{Status::Invalid};
        Codes(lit, dist);
    }

    void Codes(const Huffman& lit, const Huffman& dist) {
        for (;;) {
            int sym = DecodeSymbol(in_, lit);
            if (sym < 256) {
                Put(static_cast<std::uint8_t>(sym));
                continue;
            }
            if (sym == 256) return;
            sym -= 257;
            // The fixed code also has symbols 286 and 287, which would index past the length
            // tables.
            if (sym >= 29) throw Failure{Status::Invalid};
            std::uint32_t len = kLengthBase[sym] + in_.Bits(kLengthExtra[sym]);
            int dsym = DecodeSymbol(in_, dist);
            std::uint32_t d = kDistBase[dsym] + in_.Bits(kDistExtra[dsym]);
            // Until the window has been filled once, a match may reach back only as far as the
            // bytes produced so far; afterwards the whole window is valid history.
            if (d > kWindow || (!wrapped_ && d > total_)) throw Failure{Status::Invalid};  // before the start
            // Adding kWindow keeps the unsigned subtraction from going below zero: pos_ 2 and
            // distance 5 give 65533.
            std::size_t from = (pos_ + kWindow - d) % kWindow;
            while (len-- > 0) {
                // Copying byte by byte lets a match read what it has just written: distance 1 and
                // length 5 repeat the last byte five times. The read precedes Put because at
                // distance 65536 both use the same slot.
                std::uint8_t b = window_[from];
                from = from + 1 == kWindow ? 0 : from + 1;
                Put(b);
            }
        }
    }

    BitReader in_;
    const Output& output_;
    std::vector<std::uint8_t> window_;
    std::size_t pos_ = 0, flushed_ = 0;
    bool wrapped_ = false;
    std::uint64_t total_ = 0;
    bool fixedBuilt_ = false;
    Huffman fixedLit_, fixedDist_;
};

}  // namespace

Status Decode(const Input& input, const Output& output) {
    try {
        Decoder d(input, output);
        return d.Run();
    } catch (const Failure& f) {
        return f.status;
    }
}

}  // namespace vkzip::inflate64
