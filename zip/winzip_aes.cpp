#include "zip/winzip_aes.h"

#include <cstring>

namespace vkzip::aes {

namespace {
// Key material is wiped when it is no longer needed.
void Wipe(void* p, std::size_t n) {
    volatile std::uint8_t* v = static_cast<volatile std::uint8_t*>(p);
    while (n--) *v++ = 0;
}
}  // namespace

std::size_t SaltLength(int strength) {
    return strength >= 1 && strength <= 3 ? static_cast<std::size_t>(4 + 4 * strength) : 0;
}

std::size_t KeyLength(int strength) {
    return strength >= 1 && strength <= 3 ? static_cast<std::size_t>(8 + 8 * strength) : 0;
}

bool DeriveKeys(std::string_view password, int strength, std::span<const std::uint8_t> salt, Keys& out) {
    std::size_t kl = KeyLength(strength);
    if (kl == 0 || salt.size() != SaltLength(strength)) return false;
    std::uint8_t material[66];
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
    std::memset(counter_, 0, sizeof counter_);
    used_ = sizeof stream_;
    failed_ = false;
    return aes_ != nullptr;
}

bool CtrStream::Refill() {
    for (std::size_t off = 0; off < sizeof stream_; off += 16) {
        // Little-endian increment; the first block uses counter value 1.
        for (int i = 0; i < 16 && ++counter_[i] == 0; ++i) {
        }
        std::memcpy(stream_ + off, counter_, 16);
    }
    if (!aes_->EncryptBlocks(stream_, sizeof stream_ / 16)) {
        // The counter blocks themselves must never be used as the key stream.
        Wipe(stream_, sizeof stream_);
        failed_ = true;
        return false;
    }
    used_ = 0;
    return true;
}

bool CtrStream::Apply(std::uint8_t* data, std::size_t n) {
    if (failed_) return false;
    while (n > 0) {
        if (used_ == sizeof stream_ && !Refill()) return false;
        std::size_t k = sizeof stream_ - used_;
        if (k > n) k = n;
        const std::uint8_t* s = stream_ + used_;
        for (std::size_t i = 0; i < k; ++i) data[i] ^= s[i];
        used_ += k;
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

void Decryptor::Decrypt(std::uint8_t* data, std::size_t n) {
    mac_->Update(std::span<const std::uint8_t>(data, n));
    if (!ctr_.Apply(data, n)) std::memset(data, 0, n);  // Check then fails
}

bool Decryptor::Check(const std::uint8_t code[kCodeLength]) {
    std::uint8_t full[20];
    mac_->Final(full);
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < kCodeLength; ++i) diff |= static_cast<std::uint8_t>(full[i] ^ code[i]);
    return diff == 0 && !ctr_.Failed();
}

}  // namespace vkzip::aes
