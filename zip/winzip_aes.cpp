#include "zip/winzip_aes.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace vkzip::aes {

namespace {
// Key material is wiped when it is no longer needed.
void Wipe(void* p, std::size_t n) {
    // Volatile keeps the compiler from dropping these writes as useless just before the memory
    // goes away.
    volatile std::uint8_t* v = static_cast<volatile std::uint8_t*>(p);
    while (n--) *v++ = 0;
}
}  // namespace

std::size_t SaltLength(int strength) {
    // Strengths 1, 2 and 3 give 8, 12 and 16 bytes; 0 marks an invalid strength.
    return strength >= 1 && strength <= 3 ? static_cast<std::size_t>(4 + 4 * strength) : 0;
}

std::size_t KeyLength(int strength) {
    // 16, 24 or 32 bytes, for AES-128, AES-192 and AES-256.
    return strength >= 1 && strength <= 3 ? static_cast<std::size_t>(8 + 8 * strength) : 0;
}

bool DeriveKeys(std::string_view password, int strength, std::span<const std::uint8_t> salt, Keys& out) {
    std::size_t kl = KeyLength(strength);
    if (kl == 0 || salt.size() != SaltLength(strength)) return false;
    std::uint8_t material[66];
    // One derivation yields everything in this order: encryption key, MAC key, verifier. Strength
    // 3 needs the most, two keys of 32 bytes and the verifier.
    std::size_t total = 2 * kl + kVerifierLength;
    if (!crypto::Pbkdf2Sha1(password, salt, kIterations, std::span(material, total))) return false;
    std::memcpy(out.enc, material, kl);
    std::memcpy(out.mac, material + kl, kl);
    std::memcpy(out.verifier, material + 2 * kl, kVerifierLength);
    out.keyLength = kl;
    Wipe(material, sizeof material);
    return true;
}

bool CtrStream::Init(std::span<const std::uint8_t> key) {
    return InitWith(crypto::AesEcb::Create(key));
}

bool CtrStream::InitWith(std::unique_ptr<crypto::AesEcb> aes) {
    aes_ = std::move(aes);
    low_ = high_ = 0;
    used_ = sizeof stream_;
    failed_ = false;
    return aes_ != nullptr;
}

namespace {

void Store64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// data ^= stream (the two never overlap), in a form the compiler turns into vector instructions.
void Xor(std::uint8_t* __restrict data, const std::uint8_t* __restrict stream, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, data + i, 8);
        std::memcpy(&b, stream + i, 8);
        a ^= b;
        std::memcpy(data + i, &a, 8);
    }
    for (; i < n; ++i) data[i] ^= stream[i];
}

}  // namespace

bool CtrStream::Refill(std::size_t blocks) {
    // The counter is a 128-bit little-endian number; the first block uses counter value 1.
    std::uint8_t* p = stream_;
    std::uint64_t low = low_, high = high_;  // locals: the stores below cannot change them
    for (std::size_t b = 0; b < blocks; ++b, p += 16) {
        if (++low == 0) ++high;
        Store64(p, low);
        Store64(p + 8, high);
    }
    low_ = low;
    high_ = high;
    if (!aes_->EncryptBlocks(stream_, blocks)) {
        // The counter blocks themselves must never be used as the key stream.
        Wipe(stream_, sizeof stream_);
        failed_ = true;
        return false;
    }
    return true;
}

bool CtrStream::Apply(std::uint8_t* data, std::size_t n) {
    if (failed_) return false;
    // What is left of the last block of the key stream.
    std::size_t k = std::min(n, sizeof stream_ - used_);
    Xor(data, stream_ + used_, k);
    used_ += k;
    data += k;
    n -= k;
    // Whole stretches of the key stream, the last one cut to what the data needs.
    while (n > 0) {
        // Small pieces still get a few kilobytes at a time, so that the cipher is not called per block.
        const std::size_t blocks = std::clamp<std::size_t>((n + 15) / 16, kMinBlocks, kStretch / 16);
        if (!Refill(blocks)) return false;
        k = std::min(n, blocks * 16);
        Xor(data, stream_, k);
        // A stretch that was cut short leaves its unused bytes at the end of the buffer.
        used_ = sizeof stream_ - (blocks * 16 - k);
        if (used_ != sizeof stream_) std::memmove(stream_ + used_, stream_ + k, blocks * 16 - k);
        data += k;
        n -= k;
    }
    return true;
}

std::unique_ptr<Encryptor> Encryptor::Create(std::string_view password, int strength,
                                             std::span<const std::uint8_t> salt) {
    Keys keys;
    if (!DeriveKeys(password, strength, salt, keys)) return nullptr;
    std::unique_ptr<Encryptor> e(new Encryptor());
    bool ok = e->ctr_.Init(std::span(keys.enc, keys.keyLength));
    e->mac_ = crypto::HmacSha1::Create(std::span(keys.mac, keys.keyLength));
    std::memcpy(e->header_, salt.data(), salt.size());
    std::memcpy(e->header_ + salt.size(), keys.verifier, kVerifierLength);
    e->headerLength_ = salt.size() + kVerifierLength;
    // Wiped before the check, so that success and failure both leave no keys behind.
    Wipe(&keys, sizeof keys);
    if (!ok || !e->mac_) return nullptr;
    return e;
}

bool Encryptor::Encrypt(std::uint8_t* data, std::size_t n) {
    if (!ctr_.Apply(data, n)) return false;
    mac_->Update(std::span<const std::uint8_t>(data, n));
    return true;
}

void Encryptor::Finish(std::uint8_t code[kCodeLength]) {
    std::uint8_t full[20];
    mac_->Final(full);
    std::memcpy(code, full, kCodeLength);
}

std::unique_ptr<Decryptor> Decryptor::Create(std::string_view password, int strength,
                                             std::span<const std::uint8_t> header, Status& status) {
    status = Status::CryptoFailure;
    std::size_t sl = SaltLength(strength);
    if (sl == 0 || header.size() != sl + kVerifierLength) return nullptr;
    Keys keys;
    if (!DeriveKeys(password, strength, header.first(sl), keys)) return nullptr;
    // The verifier is short, so a wrong password can pass by chance; only Check settles it at the
    // end.
    if (std::memcmp(keys.verifier, header.data() + sl, kVerifierLength) != 0) {
        Wipe(&keys, sizeof keys);
        status = Status::WrongPassword;
        return nullptr;
    }
    std::unique_ptr<Decryptor> d(new Decryptor());
    bool ok = d->ctr_.Init(std::span(keys.enc, keys.keyLength));
    d->mac_ = crypto::HmacSha1::Create(std::span(keys.mac, keys.keyLength));
    Wipe(&keys, sizeof keys);
    if (!ok || !d->mac_) return nullptr;
    status = Status::Ok;
    return d;
}

// The code's thread: it hashes copies of the ciphertext in the order they came, at most two waiting.
class Decryptor::Aside {
  public:
    explicit Aside(crypto::HmacSha1& mac) : mac_(mac), thread_([this] { Run(); }) {}
    ~Aside() { Finish(); }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

    // False when there is no memory for the copy: nothing was submitted.
    [[nodiscard]] bool Submit(const std::uint8_t* data, std::size_t n) {
        std::vector<std::uint8_t> piece;
        {
            std::unique_lock<std::mutex> lock(m_);
            changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
            if (!spare_.empty()) {
                piece = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        try {
            piece.assign(data, data + n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            try {
                waiting_.push_back(std::move(piece));
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        changed_.notify_all();
        return true;
    }

    // Waits until everything submitted is hashed.
    void Finish() {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

  private:
    static constexpr std::size_t kMaxWaiting = 2;

    void Run() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            changed_.wait(lock, [this] { return !waiting_.empty() || done_; });
            if (waiting_.empty()) return;  // done, and nothing left
            std::vector<std::uint8_t> piece = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            mac_.Update(piece);
            lock.lock();
            try {
                spare_.push_back(std::move(piece));  // for the next copy; a few at most
            } catch (const std::bad_alloc&) {
            }
            changed_.notify_all();
        }
    }

    crypto::HmacSha1& mac_;
    std::mutex m_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> waiting_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

Decryptor::~Decryptor() = default;

void Decryptor::Decrypt(std::uint8_t* data, std::size_t n) {
    if (!aside_ && !asideTried_ && hashedHere_ >= kHashAside) {
        asideTried_ = true;
        try {
            aside_ = std::make_unique<Aside>(*mac_);
        } catch (const std::system_error&) {
            // No thread to be had: the code is computed here, as for small pieces.
        }
    }
    if (aside_ && !aside_->Submit(data, n)) {
        // No memory for the copy: what was submitted is hashed first, then this piece here.
        aside_.reset();
    }
    if (!aside_) {
        mac_->Update(std::span<const std::uint8_t>(data, n));
        hashedHere_ += n;
    }
    if (!ctr_.Apply(data, n)) std::memset(data, 0, n);  // Check then fails
}

bool Decryptor::Check(const std::uint8_t code[kCodeLength]) {
    aside_.reset();  // waits until every piece is hashed
    std::uint8_t full[20];
    mac_->Final(full);
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < kCodeLength; ++i) diff |= static_cast<std::uint8_t>(full[i] ^ code[i]);
    return diff == 0 && !ctr_.Failed();
}

}  // namespace vkzip::aes
