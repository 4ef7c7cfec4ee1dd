// The archive writer. Workers read and compress blocks; the calling thread encrypts and writes them in
// order, so the output is deterministic apart from salts, and memory is bounded by the block window.
#include "zip/writer.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "zip/crypto.h"
#include "zip/files.h"
#include "zip/format.h"
#include "zip/methods.h"
#include "zip/password_forms.h"
#include "zip/result.h"
#include "zip/temporary.h"
#include "zip/winzip_aes.h"
#include "zip/write_check.h"
#include "zip/zipcrypto.h"

namespace vkzip {

namespace {

using namespace format;

// Writes a set of source files into a new zip archive, building it in a temporary file that gets
// its final name only when everything has succeeded. Schedule cuts the sources into block jobs for
// Pool, whose threads read, checksum and compress them. WriteAll takes the jobs back in the order
// they were queued, so BeginMember, WriteData and EndMember see a member's blocks one after
// another and can keep its running CRC, size and cipher state in its Entry. Sink carries the bytes
// to the file and patches local headers afterwards. The central directory is then built from the
// entries.
constexpr std::size_t kDictionary = 32768;
// Past this size a member gets ZIP64 sizes from the start: its compressed form may grow a little
// beyond the source, and the local header is written before that is known.
constexpr std::uint64_t kZip64SizeThreshold = 0xF0000000ULL;

// One member's state, filled in stages: the source in WriteAll, then file, size, times and method
// in Schedule, the rest while the member is written. Only the calling thread touches it; workers
// see Jobs, which carry copies of what they need.
struct Entry {
    const SourceFile* src = nullptr;
    // Shared with the member's jobs. The entry lets go once its last job is queued, so the source
    // closes when the last job using it is finished.
    std::shared_ptr<files::InFile> file;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    std::uint16_t dosTime = 0, dosDate = 0;
    bool unixTime = false;
    std::uint16_t method = kMethodDeflate;  // the compression, also for AES members
    std::uint16_t flags = 0;
    // Fixed when the source is opened and not changed later: the local header, the data descriptor
    // and the directory must agree on the width of the sizes.
    bool zip64Sizes = false;
    std::uint64_t localOffset = 0;
    std::uint64_t dataStart = 0;
    // Counts everything between the local header and a data descriptor: the encryption header, the
    // data and the AES authentication code.
    std::uint64_t csize = 0;
    std::uint32_t crc = 0;
    LocalHeader local;  // as written before the data; written again once CRC and sizes are known
    std::unique_ptr<aes::Encryptor> aes;
    // The encryptor is freed at the member's end; this keeps the fact that the member is AES for
    // the directory.
    bool aesDone = false;
    std::optional<zipcrypto::Keys> zc;
};

// One block of one member. `inflight_` owns it and Pool only borrows it: a worker fills `out`,
// `crc` and `result`, and the calling thread reads them after Wait.
struct Job {
    std::size_t entry = 0;
    std::uint64_t offset = 0;
    std::size_t length = 0;
    bool last = false;
    bool failRead = false;
    Encoder encoder = Encoder::Deflate;  // of the member's method (zip/methods.h)
    std::shared_ptr<files::InFile> file;
    std::vector<std::uint8_t> out;
    std::uint32_t crc = 0;
    int result = VKZ_OK;
    // Read and written under the pool's mutex.
    bool done = false;
};

// Compresses one block: primed with the 32 KiB before it, ended with a sync flush (the last block
// finishes the stream), so that the blocks of a member join into one deflate stream.
class Compressor {
  public:
    explicit Compressor(int level) : level_(level) {}
    ~Compressor() {
        if (init_) deflateEnd(&zs_);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Reports through job.result instead of throwing for lack of buffer memory, because an
    // exception that leaves a thread's function ends the process.
    void Run(Job& job) {
        bool store = job.encoder != Encoder::Deflate || job.length == 0;
        // The first block has nothing before it and gets no dictionary. With 1 MiB blocks the
        // second starts at 1048576, so reading begins at 1015808 and the first 32768 bytes only
        // prime the compressor.
        std::size_t dict =
            store ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(kDictionary, job.offset));
        std::vector<std::uint8_t> in;
        try {
            in.resize(dict + job.length);
        } catch (...) {
            job.result = VKZ_ERR_MEMORY;
            return;
        }
        std::size_t got = 0;
        // A short read is an error too: the member's size was fixed when it was opened, so a file
        // that has shrunk since cannot be written as promised.
        if (job.file->ReadAt(job.offset - dict, in.data(), in.size(), got) != VKZ_OK || got != in.size() ||
            job.failRead) {
            job.result = VKZ_ERR_READ;
            return;
        }
        // The dictionary bytes are left out, as they were counted in the block before; WriteData
        // joins the block CRCs into the member's.
        job.crc = static_cast<std::uint32_t>(crc32_z(0, in.data() + dict, job.length));
        if (store) {
            // With no dictionary in front, the buffer is exactly the block and can be handed over
            // without a copy.
            job.out = std::move(in);
            return;
        }
        // The zlib state is allocated once per worker and reset for each further block. The
        // negative window size asks for raw deflate with a 32 KiB window: zip members carry no
        // zlib header or trailer.
        if (!init_) {
            if (deflateInit2(&zs_, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
                job.result = VKZ_ERR_MEMORY;
                return;
            }
            init_ = true;
        } else if (deflateReset(&zs_) != Z_OK) {
            job.result = VKZ_ERR_COMPRESS;
            return;
        }
        // Has to come after the reset, which forgets any earlier dictionary, and before the first
        // deflate call.
        if (dict > 0 && deflateSetDictionary(&zs_, in.data(), static_cast<uInt>(dict)) != Z_OK) {
            job.result = VKZ_ERR_COMPRESS;
            return;
        }
        try {
            job.out.resize(deflateBound(&zs_, static_cast<uLong>(job.length)) + 64);
        } catch (...) {
            job.result = VKZ_ERR_MEMORY;
            return;
        }
        zs_.next_in = in.data() + dict;
        zs_.avail_in = static_cast<uInt>(job.length);
        std::size_t produced = 0;
        int flush = job.last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            // Kept as an offset, not a pointer, because growing the buffer below may move it.
            zs_.next_out = job.out.data() + produced;
            zs_.avail_out = static_cast<uInt>(job.out.size() - produced);
            int r = deflate(&zs_, flush);
            produced = job.out.size() - zs_.avail_out;
            if (r == Z_STREAM_ERROR) {
                job.result = VKZ_ERR_COMPRESS;
                return;
            }
            // A last block is complete only at Z_STREAM_END. A flushed one is complete when its
            // input is used up and output space is left over; a full buffer may mean that flushed
            // bytes are still waiting inside zlib, so it is doubled and deflate is called again.
            bool finished = job.last ? r == Z_STREAM_END : (zs_.avail_in == 0 && zs_.avail_out > 0);
            if (finished) break;
            job.out.resize(job.out.size() * 2);
        }
        // Erased, not resized: the buffer only shrinks here, and a resize trips GCC 12's false
        // -Wstringop-overflow at -O3 with -fsanitize=address (it cannot tell the fill never runs).
        job.out.erase(job.out.begin() + static_cast<std::ptrdiff_t>(produced), job.out.end());
    }

  private:
    int level_;
    z_stream zs_{};
    bool init_ = false;
};

// Threads that take jobs in the order of Submit, though they may finish in another. A submitted
// job must stay alive until Wait has returned for it or the pool is destroyed.
class Pool {
  public:
    Pool(unsigned threads, int level) {
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this, level] { Work(level); });
    }
    // Lets each worker finish the job it is running and drops those still queued. The flag is set
    // under the mutex so that a worker about to sleep cannot miss the wake-up.
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        workCv_.notify_all();
        for (auto& t : threads_) t.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void Submit(Job* job) {
        {
            std::lock_guard<std::mutex> lock(m_);
            queue_.push_back(job);
        }
        workCv_.notify_one();
    }
    // Sees `done` under the same mutex the worker set it with, so the job's output, CRC and result
    // are complete and visible on return.
    void Wait(Job* job) {
        std::unique_lock<std::mutex> lock(m_);
        doneCv_.wait(lock, [job] { return job->done; });
    }

  private:
    void Work(int level) {
        // One per thread, so the zlib stream needs no lock and is reused from job to job.
        Compressor c(level);
        for (;;) {
            Job* job;
            {
                std::unique_lock<std::mutex> lock(m_);
                workCv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_) return;  // the writer has given up: queued jobs are never waited for
                job = queue_.front();
                queue_.pop_front();
            }
            c.Run(*job);
            // Released before the job is marked done, while it still belongs to this worker. After
            // `done` is set the worker must not touch the job, since the calling thread may
            // destroy it at once.
            job->file.reset();
            {
                std::lock_guard<std::mutex> lock(m_);
                job->done = true;
            }
            doneCv_.notify_all();
        }
    }

    // Guards the queue, the stop flag and the `done` mark of each job.
    std::mutex m_;
    std::condition_variable workCv_, doneCv_;
    std::deque<Job*> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// Buffered output that knows its position and can patch bytes already written.
class Sink {
  public:
    Sink(files::OutFile& f, const WriteFaults* faults) : f_(f), faults_(faults) { buf_.reserve(kBuffer); }
    // The position in the archive as if nothing were buffered; header and data offsets are taken
    // from it.
    std::uint64_t Pos() const { return flushed_ + buf_.size(); }
    // Keeps the order of bytes: what is buffered goes out before anything that does not fit beside
    // it. With 200000 bytes held, another 100000 would pass the 262144 limit, so the 200000 are
    // written and the new ones buffered.
    [[nodiscard]] int Write(const void* p, std::size_t n) {
        if (buf_.size() + n > kBuffer) {
            int r = Drain();
            if (r != VKZ_OK) return r;
            if (n >= kBuffer) return Direct(p, n);
        }
        auto* c = static_cast<const std::uint8_t*>(p);
        buf_.insert(buf_.end(), c, c + n);
        return VKZ_OK;
    }
    // Overwrites bytes without moving the position; the range must have been written already. With
    // 300000 bytes flushed, a patch at 300100 changes the buffer at index 100. An earlier start
    // drains first, because the range may begin in the file and end in the buffer.
    [[nodiscard]] int Patch(std::uint64_t at, const std::uint8_t* p, std::size_t n) {
        if (at >= flushed_) {
            std::memcpy(buf_.data() + (at - flushed_), p, n);
            return VKZ_OK;
        }
        int r = Drain();
        return r != VKZ_OK ? r : f_.WriteAt(at, p, n);
    }
    [[nodiscard]] int Drain() {
        if (buf_.empty()) return VKZ_OK;
        int r = Direct(buf_.data(), buf_.size());
        buf_.clear();
        return r;
    }

  private:
    static constexpr std::size_t kBuffer = 1 << 18;
    [[nodiscard]] int Direct(const void* p, std::size_t n) {
        // The simulated full disk refuses the whole write that would cross the limit; a negative
        // limit turns it off.
        if (faults_ && faults_->diskFullAfter >= 0 &&
            flushed_ + n > static_cast<std::uint64_t>(faults_->diskFullAfter))
            return VKZ_ERR_DISK_FULL;
        int r = f_.Write(p, n);
        // Advances only on success, so it equals the number of bytes handed to the file.
        if (r == VKZ_OK) flushed_ += n;
        return r;
    }
    files::OutFile& f_;
    const WriteFaults* faults_;
    std::vector<std::uint8_t> buf_;
    std::uint64_t flushed_ = 0;
};

// The local time of `t` in a DOS time stamp; 1 January 1980 when it has no local form.
DosDateTime DosTime(std::int64_t t) {
    CivilTime local;
    if (!files::ToLocalTime(t, local)) local = CivilTime{};
    return ToDosDateTime(local);
}

// Plain ASCII needs no flag, and bytes that are not valid UTF-8 must not get one, as the flag
// would declare them to be UTF-8.
bool IsUtf8NonAscii(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
           IsUtf8(s);
}

// The later tests win: AES gives 51 even for a ZIP64 member. Both AES marks are tested because the
// local header is made while the encryptor lives and the directory entry after it is gone. `zip64`
// can differ between the two, since a large offset matters only to the directory.
std::uint16_t VersionNeeded(const Entry& e, bool zip64) {
    const ZipMethod* m = FindMethod(e.method);
    std::uint16_t v = m ? m->versionNeeded : 20;
    if (e.flags & kFlagEncrypted) v = std::max<std::uint16_t>(v, 20);
    if (zip64) v = 45;
    if (e.aes || e.aesDone) v = 51;
    return v;
}

// The extra fields of a member's headers: ZIP64 values (when any), its Unix time, the AES field.
std::vector<std::uint8_t> Extras(const Entry& e, const std::vector<std::uint64_t>& zip64, bool aes) {
    // For one member, the same number of ZIP64 values must give the same length each time:
    // FinishMember writes the local header over the first one.
    std::vector<std::uint8_t> x;
    if (!zip64.empty()) WriteZip64Extra(x, zip64);
    if (e.unixTime) WriteTimestampExtra(x, static_cast<std::uint32_t>(e.mtime));
    // AE-2: no CRC stored, the authentication code protects the data.
    if (aes) WriteAesExtra(x, AesExtra{2, aes::kStrength256, e.method});
    return x;
}

// Good for one Run: counters, entries and key are not reset. It keeps references to the file list
// and the options, which must outlive it.
class ArchiveWriter {
  public:
    ArchiveWriter(const std::vector<SourceFile>& files, const WriteOptions& o) : files_(files), o_(o) {}

    // Returns the number of files written, or an error code. Once the temporary file exists, each
    // failure passes through the removal at the end.
    [[nodiscard]] int Run(const std::string& zipPath) {
        if (o_.level < 0 || o_.level > 9) return VKZ_ERR_ARGUMENT;
        if (o_.protection != Protection::None && o_.password.empty()) return VKZ_ERR_ARGUMENT;
        // The key's bytes (zip/password_forms.h): a ZipCrypto password must have them all in the code
        // page; any stand-in would let another password open the archive.
        if (o_.protection == Protection::ZipCrypto && !password::ZipCryptoForm(o_.password, key_))
            return VKZ_ERR_PASSWORD_CODE_PAGE;
        if (o_.protection == Protection::Aes256) key_ = o_.password;
        if (files_.empty()) return VKZ_ERR_NO_FILES;
        if (zipPath.empty()) return VKZ_ERR_ARGUMENT;
        // Saves the work when the name is taken from the start; the rename at the end, which does
        // not replace, covers a file that appears in the meantime.
        if (fs_.Kind(zipPath) != files::PathKind::Missing) return VKZ_ERR_EXISTS;
        // Every source is looked at before anything is written: the total for the progress, and a
        // missing or locked file fails the run at once.
        for (const auto& f : files_) {
            int r = VKZ_OK;
            auto in = fs_.OpenRead(f.path, files::Share::Everyone, r);
            files::FileInfo fi;
            if (!in) return r;
            if (in->Info(fi) != VKZ_OK) return VKZ_ERR_READ;
            // Only an estimate for the progress: the file is closed again here, and Schedule opens
            // it anew and takes its size then.
            total_ += fi.size;
        }
        int r = CreateTemp(zipPath);
        if (r != VKZ_OK) return r;
        r = WriteAll();
        // Flushing and closing come before verification and renaming, so that an error reported
        // only at that point still stops the archive from getting its name.
        if (r == VKZ_OK) r = out_->Flush();
        if (r == VKZ_OK) r = out_->Close();
        out_.reset();
        int checks = JoinChecks();  // always: the threads read the temporary file
        if (r == VKZ_OK) r = checks;
        checked_.resize(entries_.size(), 0);
        // The verification needs only the CRCs and the marks of members checked already: the records
        // of the members go before it, so that it does not add its own to them.
        std::vector<Entry>().swap(entries_);
        if (r == VKZ_OK && o_.verify &&
            VerifyArchive(temp_, o_.password, &crcs_, o_.threads, &checked_, key_) != VKZ_OK)
            r = VKZ_ERR_VERIFY;
        if (r == VKZ_OK && o_.faults && o_.faults->beforeRename) o_.faults->beforeRename();
        if (r == VKZ_OK) r = fs_.RenameNoReplace(temp_, zipPath);
        if (r != VKZ_OK) {
            out_.reset();
            (void)fs_.RemoveFile(temp_);
            return r;
        }
        Report(100, {});
        return static_cast<int>(files_.size() > 0x7FFFFFFF ? 0x7FFFFFFF : files_.size());
    }

  private:
    // The temporary file lies beside the archive, held by this run's lock (zip/temporary.h); the
    // stale ones that killed runs left there go first.
    [[nodiscard]] int CreateTemp(const std::string& zipPath) {
        // "out/a.zip" gives "out/", and "a.zip" gives an empty folder, the current one.
        std::size_t slash = zipPath.find_last_of("/\\");
        std::string folder = slash == std::string::npos ? std::string() : zipPath.substr(0, slash + 1);
        int r = run_.Start(folder);
        if (r != VKZ_OK) return r;
        std::size_t removed = 0;
        (void)temporary::RemoveStale(folder, folder, removed);
        temp_ = run_.NameIn(folder);
        out_ = fs_.CreateNew(temp_, r);
        return out_ ? VKZ_OK : r;
    }

    // An empty name means that only the percentage may have changed, and a repeated value is then
    // dropped. A call with a name goes through even at the same percentage, so each new member is
    // announced.
    void Report(int percent, std::string_view name) {
        if (!o_.progress) return;
        if (percent == lastPercent_ && name.empty()) return;
        lastPercent_ = percent;
        o_.progress(percent, name.empty() ? currentName_ : name);
    }

    int Percent() const {
        // Sources that are all empty would otherwise divide by zero. The cap below also holds when
        // files have grown since they were totalled.
        if (total_ == 0) return 99;
        auto p = static_cast<int>(done_ * 100 / total_);
        return std::min(p, 99);  // 100 only once the archive is verified and named
    }

    // Tops the window up with jobs and can stop in the middle of a member: next_, nextOffset_ and
    // entryOpen_ say where to go on. A member of 2.5 MiB with 1 MiB blocks becomes jobs of 1, 1
    // and 0.5 MiB. An empty file still gets one job of length 0, so that its headers are written.
    [[nodiscard]] int Schedule(Pool& pool) {
        while (inflight_.size() < window_ && next_ < entries_.size()) {
            Entry& e = entries_[next_];
            if (!entryOpen_) {
                int r = VKZ_OK;
                auto in = fs_.OpenRead(e.src->path, files::Share::Everyone, r);
                if (!in) return r;
                files::FileInfo fi;
                if (in->Info(fi) != VKZ_OK) return VKZ_ERR_READ;
                e.file = std::move(in);
                e.size = fi.size;
                e.mtime = fi.mtime;
                // The timestamp field takes 32 bits; a time outside that range is left to the DOS
                // stamp alone.
                e.unixTime = fi.mtime >= 0 && fi.mtime <= 0xFFFFFFFFLL;
                DosDateTime dos = DosTime(fi.mtime);
                e.dosTime = dos.time;
                e.dosDate = dos.date;
                e.method = WriteMethod(o_.level, e.size);
                e.zip64Sizes = e.size >= kZip64SizeThreshold;
                entryOpen_ = true;
                nextOffset_ = 0;
            }
            auto job = std::make_unique<Job>();
            job->entry = next_;
            job->offset = nextOffset_;
            job->length =
                static_cast<std::size_t>(std::min<std::uint64_t>(o_.blockSize, e.size - nextOffset_));
            // True for exactly one job of each member. When the size is a multiple of the block
            // size, the last full block carries the mark and no empty one follows.
            job->last = nextOffset_ + job->length == e.size;
            job->file = e.file;
            job->encoder = FindMethod(e.method)->encoder;
            job->failRead = job->last && o_.faults && !o_.faults->unreadableMember.empty() &&
                            o_.faults->unreadableMember == e.src->name;
            nextOffset_ += job->length;
            if (job->last) {
                e.file.reset();
                entryOpen_ = false;
                ++next_;
            }
            pool.Submit(job.get());
            inflight_.push_back(std::move(job));
        }
        return VKZ_OK;
    }

    [[nodiscard]] int WriteAll() {
        entries_.resize(files_.size());
        // The vector keeps its size from here until the directory is written, so references to
        // entries and indexes worked out from their addresses stay valid.
        for (std::size_t i = 0; i < files_.size(); ++i) entries_[i].src = &files_[i];
        checked_.assign(entries_.size(), 0);
        // Sized before any check starts: each check thread writes its own element, which needs no
        // lock.
        checkResults_.assign(entries_.size(), VKZ_OK);
        unsigned threads = o_.threads ? o_.threads : files::UsableProcessors();
        threads = std::min(threads, 64u);
        // With 8 threads, 34 jobs may be queued, running or waiting to be written.
        window_ = 4 * static_cast<std::size_t>(threads) + 2;  // enough to ride over one slow block
        // With blocks no shorter than the dictionary, a block has either nothing or a full 32 KiB
        // before it. The upper limit keeps block lengths within zlib's 32-bit counters.
        if (o_.blockSize < kDictionary || o_.blockSize > (std::size_t{256} << 20)) return VKZ_ERR_ARGUMENT;
        int r = VKZ_OK;
        {
            // The pool is destroyed (its threads joined) before the jobs it may still be touching.
            Pool pool(threads, o_.level);
            r = Schedule(pool);
            while (r == VKZ_OK && !inflight_.empty()) {
                // Waits for the oldest job even if later ones are done, which keeps members and
                // blocks in order. The job is removed only after it is written, and its place is
                // then refilled.
                Job& job = *inflight_.front();
                pool.Wait(&job);
                r = job.result;
                if (r != VKZ_OK) break;
                Entry& e = entries_[job.entry];
                // Offset 0 marks a member's first block. Its header is written only now, after
                // that block has been read and compressed.
                if (job.offset == 0) r = BeginMember(e);
                if (r == VKZ_OK) r = WriteData(e, job);
                if (r == VKZ_OK && job.last) r = EndMember(e);
                if (r != VKZ_OK) break;
                done_ += job.length;
                Report(Percent(), {});
                inflight_.pop_front();
                r = Schedule(pool);
            }
        }
        inflight_.clear();
        if (r == VKZ_OK) r = WriteDirectory();
        if (r == VKZ_OK) r = sink_->Drain();
        return r;
    }

    // Flags and encryptor come first, because the version, method and extra fields of the header
    // depend on them. The header's offset is taken before it is written, the data's offset after.
    [[nodiscard]] int BeginMember(Entry& e) {
        if (!sink_) sink_.emplace(*out_, o_.faults);
        currentName_ = e.src->name;
        Report(Percent(), currentName_);
        if (IsUtf8NonAscii(e.src->name)) e.flags |= kFlagUtf8;
        if (o_.protection != Protection::None) e.flags |= kFlagEncrypted;
        if (o_.protection == Protection::ZipCrypto)
            e.flags |= kFlagDataDescriptor;  // the CRC is not known yet
        if (o_.protection == Protection::Aes256) {
            // Drawn afresh for each member, so that equal contents under one password do not give
            // equal ciphertext.
            std::uint8_t salt[16];
            if (!crypto::RandomBytes(salt)) return VKZ_ERR_CRYPTO;
            e.aes = aes::Encryptor::Create(key_, aes::kStrength256, salt);
            if (!e.aes) return VKZ_ERR_CRYPTO;
        }
        e.localOffset = sink_->Pos();
        LocalHeader& h = e.local;
        h.versionNeeded = VersionNeeded(e, e.zip64Sizes);
        h.flags = e.flags;
        h.method = e.aes ? kMethodAes : e.method;
        h.dosTime = e.dosTime;
        h.dosDate = e.dosDate;
        // CRC and sizes are filled in when the member is done, or follow it in a data descriptor.
        h.crc32 = 0;
        // For ZIP64 the maximum value sends the reader to the extra field, where two zeros hold
        // the place for the real sizes.
        h.compressedSize = h.uncompressedSize = e.zip64Sizes ? k32Max : 0;
        h.name = e.src->name;
        h.extra = Extras(e, e.zip64Sizes ? std::vector<std::uint64_t>{0, 0} : std::vector<std::uint64_t>{},
                         e.aes != nullptr);
        std::vector<std::uint8_t> bytes;
        WriteLocalHeader(bytes, h);
        int r = sink_->Write(bytes.data(), bytes.size());
        if (r != VKZ_OK) return r;
        e.dataStart = sink_->Pos();
        e.csize = 0;
        if (e.aes) {
            auto hdr = e.aes->Header();
            e.csize = hdr.size();
            return sink_->Write(hdr.data(), hdr.size());
        }
        if (o_.protection == Protection::ZipCrypto) {
            e.zc.emplace(key_);
            std::uint8_t hdr[zipcrypto::kHeaderLength];
            // The check byte is the high byte of the DOS time, as fits a member whose CRC follows
            // the data: a time of 0x6B20 gives 0x6B.
            if (!zipcrypto::MakeHeader(*e.zc, static_cast<std::uint8_t>(e.dosTime >> 8), hdr))
                return VKZ_ERR_CRYPTO;
            e.csize = sizeof hdr;
            return sink_->Write(hdr, sizeof hdr);
        }
        return VKZ_OK;
    }

    // Must be called in block order. The CRC is that of the source bytes: crc32_combine appends
    // the block's CRC using its uncompressed length. Both ciphers work in place and carry their
    // state from one block to the next.
    [[nodiscard]] int WriteData(Entry& e, Job& job) {
        e.crc =
            job.offset == 0
                ? job.crc
                : static_cast<std::uint32_t>(crc32_combine(e.crc, job.crc, static_cast<z_off_t>(job.length)));
        if (e.aes && !e.aes->Encrypt(job.out.data(), job.out.size())) return VKZ_ERR_CRYPTO;
        if (e.zc) e.zc->Encrypt(job.out.data(), job.out.size());
        e.csize += job.out.size();
        int r = sink_->Write(job.out.data(), job.out.size());
        std::vector<std::uint8_t>().swap(job.out);
        return r;
    }

    // The test damage is done after the member is finished and before its early check starts, so
    // that the check reads the damaged bytes.
    [[nodiscard]] int EndMember(Entry& e) {
        int r = FinishMember(e);
        if (r == VKZ_OK && o_.faults && o_.faults->corruptMember == e.src->name && e.csize >= 4) {
            static const std::uint8_t junk[4] = {0x5A, 0xA5, 0x5A, 0xA5};
            r = sink_->Patch(e.dataStart + e.csize / 2, junk, sizeof junk);
        }
        if (r == VKZ_OK) r = StartEarlyCheck(e);
        return r;
    }

    // Ends the member in one of two ways: a data descriptor after the data for ZipCrypto, or the
    // local header written over with the final values for the others.
    [[nodiscard]] int FinishMember(Entry& e) {
        int r = VKZ_OK;
        if (e.aes) {
            std::uint8_t code[aes::kCodeLength];
            e.aes->Finish(code);
            e.csize += sizeof code;
            r = sink_->Write(code, sizeof code);
            e.aes.reset();
            e.aesDone = true;
        }
        if (r != VKZ_OK) return r;
        // The header was written with 32-bit sizes, and adding a ZIP64 field now would make it run
        // over the data behind it.
        if (!e.zip64Sizes && e.csize > k32Max) return VKZ_ERR_TOO_LARGE;
        // Kept in member order for AES members as well, whose headers store 0, so that
        // verification can compare the contents of those too.
        crcs_.push_back(e.crc);
        std::uint32_t storedCrc = e.aesDone ? 0 : e.crc;
        std::vector<std::uint8_t> bytes;
        if (e.flags & kFlagDataDescriptor) {
            e.zc.reset();
            WriteDataDescriptor(bytes, storedCrc, e.csize, e.size, e.zip64Sizes);
            // Frees the copied name and extra fields, which the directory makes again from the
            // entry; otherwise they would pile up with many members.
            e.local = {};
            return sink_->Write(bytes.data(), bytes.size());
        }
        // The local header again, now with CRC and sizes; its extra fields keep their lengths.
        LocalHeader& h = e.local;
        h.crc32 = storedCrc;
        if (e.zip64Sizes) {
            // ZIP64 puts the uncompressed size first. AES is read from the header's method because
            // the encryptor is already gone here.
            h.extra = Extras(e, {e.size, e.csize}, h.method == kMethodAes);
        } else {
            h.compressedSize = static_cast<std::uint32_t>(e.csize);
            h.uncompressedSize = static_cast<std::uint32_t>(e.size);
        }
        WriteLocalHeader(bytes, h);
        e.local = {};
        return sink_->Patch(e.localOffset, bytes.data(), bytes.size());
    }

    // A large member is checked on a thread of its own as soon as it is written, so that its
    // decompression overlaps the compression of the members after it.
    [[nodiscard]] int StartEarlyCheck(const Entry& e) {
        // Smaller members, and large ones after the first 16 checks, stay unmarked and are read in
        // the final verification. With the default block size the limit is 4 MiB.
        if (!o_.verify || e.size < 4 * static_cast<std::uint64_t>(o_.blockSize) ||
            checks_.size() >= kMaxEarlyChecks)
            return VKZ_OK;
        // The check opens the file by its path, so the member's bytes must not remain in the
        // buffer.
        int r = sink_->Drain();
        if (r != VKZ_OK) return r;
        MemberCheck m;
        m.path = temp_;
        m.dataStart = e.dataStart;
        m.csize = e.csize;
        m.deflated = FindMethod(e.method)->decoder == Decoder::Inflate;
        m.protection = o_.protection;
        m.password = key_;
        m.dosTime = e.dosTime;
        m.crc = e.crc;
        m.size = e.size;
        std::size_t index = static_cast<std::size_t>(&e - entries_.data());
        checked_[index] = 1;
        // The thread owns its copy of the member's values and shares nothing with the entry; only
        // the index leads back, to its own result.
        checks_.emplace_back([this, m = std::move(m), index] {
            files::ScopedFiles use(fs_);
            checkResults_[index] = CheckMemberData(m);
        });
        return VKZ_OK;
    }

    // Joining is also needed after a failed run, because destroying a std::thread that is still
    // joinable ends the process. Whatever a check found is reported as a verification error.
    [[nodiscard]] int JoinChecks() {
        for (auto& t : checks_) t.join();
        checks_.clear();
        for (int c : checkResults_)
            if (c != VKZ_OK) return VKZ_ERR_VERIFY;
        return VKZ_OK;
    }

    [[nodiscard]] int WriteDirectory() {
        if (!sink_) sink_.emplace(*out_, o_.faults);
        std::uint64_t cdStart = sink_->Pos();
        for (auto& e : entries_) {
            // The offset is judged apart from the sizes: a small member that starts at 5 GiB keeps
            // its 32-bit sizes and has only the offset in its ZIP64 field. The order there is
            // size, compressed size, offset.
            bool bigOffset = e.localOffset >= k32Max;
            CentralHeader c;
            c.versionMadeBy = 63;  // version 6.3, MS-DOS attributes
            c.versionNeeded = VersionNeeded(e, e.zip64Sizes || bigOffset);
            c.flags = e.flags;
            c.method = e.aesDone ? kMethodAes : e.method;
            c.dosTime = e.dosTime;
            c.dosDate = e.dosDate;
            c.crc32 = e.aesDone ? 0 : e.crc;
            c.compressedSize = e.zip64Sizes ? k32Max : static_cast<std::uint32_t>(e.csize);
            c.uncompressedSize = e.zip64Sizes ? k32Max : static_cast<std::uint32_t>(e.size);
            c.externalAttributes = 0x20;  // the archive attribute
            c.localHeaderOffset = bigOffset ? k32Max : static_cast<std::uint32_t>(e.localOffset);
            c.name = e.src->name;
            std::vector<std::uint64_t> zip64;
            if (e.zip64Sizes) zip64 = {e.size, e.csize};
            if (bigOffset) zip64.push_back(e.localOffset);
            c.extra = Extras(e, zip64, e.aesDone);
            std::vector<std::uint8_t> bytes;
            WriteCentralHeader(bytes, c);
            int r = sink_->Write(bytes.data(), bytes.size());
            if (r != VKZ_OK) return r;
        }
        std::uint64_t cdEnd = sink_->Pos();
        std::uint64_t cdSize = cdEnd - cdStart;
        std::uint64_t count = entries_.size();
        std::vector<std::uint8_t> bytes;
        // One value too large for the classic end record is enough to need the ZIP64 records. They
        // go before that record, and the locator gets cdEnd because the ZIP64 end record starts
        // where the directory stops.
        if (count >= k16Max || cdSize >= k32Max || cdStart >= k32Max) {
            Zip64EndRecord z;
            z.entriesOnDisk = z.entriesTotal = count;
            z.centralSize = cdSize;
            z.centralOffset = cdStart;
            WriteZip64EndRecord(bytes, z);
            WriteZip64Locator(bytes, Zip64Locator{0, cdEnd, 1});
        }
        EndRecord end;
        // A count or offset that does not fit is stored as the field's maximum, which tells
        // readers to take it from the ZIP64 end record.
        end.entriesOnDisk = end.entriesTotal =
            static_cast<std::uint16_t>(std::min<std::uint64_t>(count, k16Max));
        end.centralSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(cdSize, k32Max));
        end.centralOffset = static_cast<std::uint32_t>(std::min<std::uint64_t>(cdStart, k32Max));
        WriteEndRecord(bytes, end);
        return sink_->Write(bytes.data(), bytes.size());
    }

    const std::vector<SourceFile>& files_;
    const WriteOptions& o_;
    vk::base::SecretText key_;  // the bytes of the members' keys
    std::string temp_;
    files::FileSystem& fs_ = files::Files();
    temporary::Run run_;
    std::unique_ptr<files::OutFile> out_;
    // Made by the first member, after out_ exists. It refers to *out_ and must not be used once
    // that is reset.
    std::optional<Sink> sink_;
    std::vector<Entry> entries_;
    std::deque<std::unique_ptr<Job>> inflight_;
    std::vector<std::uint32_t> crcs_;
    static constexpr std::size_t kMaxEarlyChecks = 16;
    std::vector<std::thread> checks_;
    // One mark for each member whose data an early check has taken over; verification then reads
    // only its headers.
    std::vector<char> checked_;
    std::vector<int> checkResults_;
    std::size_t window_ = 4;
    std::size_t next_ = 0;
    std::uint64_t nextOffset_ = 0;
    bool entryOpen_ = false;
    std::uint64_t total_ = 0, done_ = 0;
    int lastPercent_ = -1;
    std::string currentName_;
};

}  // namespace

int WriteArchive(const std::string& zipPath, const std::vector<SourceFile>& files,
                 const WriteOptions& options) {
    ArchiveWriter w(files, options);
    return w.Run(zipPath);
}

}  // namespace vkzip
