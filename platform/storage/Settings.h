#pragma once

// Stored settings: a small key-value store of ints, floats and strings that survives restarts.
// Every change is written through at once to one JSON file, replaced atomically, so a crash never
// loses an acknowledged change nor leaves a half-written file; changes that belong together are
// made in a batch, written once, so they reach the disk all or none. A damaged file is kept aside
// under a new name (see KeptAside), reported once in the log, and the store starts empty; start-up
// never fails on it. Main thread only.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class Settings {
  public:
    static constexpr const char* kFileName = "settings.json";

    // Opens the store kept in `file` (which need not exist yet).
    explicit Settings(std::filesystem::path file);

    // The application's store, "settings.json" in the data folder, opened on first use.
    static Settings& shared();
    // Forgets the application's store; the next shared() opens the one in the then current data
    // folder (after --data-dir is read, and between tests).
    static void closeShared();

    bool has(const std::string& key) const;
    // A missing key, or one holding another type, reads as `fallback`.
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;

    // Each setter replaces the key's value and type and writes the file.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();

    // Makes the changes `changes` makes to this store with one write of the file, at its end
    // (batches inside it join it). The result is that of the write, as save()'s.
    bool batch(const std::function<void()>& changes);

    // Writes the file now (changes are already written; this retries after a failed write).
    // False when the write failed; every failure is logged as an error.
    bool save();
    bool lastWriteSucceeded() const { return lastWriteOk_; }
    // The file was there but damaged, so it was kept aside and the store started empty: a key
    // missing now is not a first run's missing key.
    bool foundDamaged() const { return foundDamaged_; }

    std::vector<std::string> keys() const;
    const std::filesystem::path& file() const { return file_; }

  private:
    using Value = std::variant<int, float, std::string>;

    void load();
    void set(const std::string& key, Value value);
    void keepDamagedFileAside(const std::string& reason);
    void changed();

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool lastWriteOk_ = true;
    int batchDepth_ = 0;
    bool batchChanged_ = false;
    bool foundDamaged_ = false;
};

}  // namespace platform
