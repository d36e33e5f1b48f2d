#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The working files of the operations: the list MakeFileList writes ("filetree.txt" in the program
// folder's role), the walk's per-folder file lists and the structure copy ("system/filetree.txt"). The
// operations take a store and never build these paths themselves, so that where the files live (and
// whether they are files at all) is the store's business. Errors are orv::Error with the messages of the
// text list file, naming the file.
class WorkingStore {
public:
    virtual ~WorkingStore() = default;
    // MakeFileList's copy of MapList: a whole-text write.
    virtual void writeProgramList(std::string_view viewText) = 0;
    // The file list of the walk's folder with item number `number`: every entry followed by CR LF.
    virtual void writeFolderList(const std::string& number, const std::vector<std::string>& entries) = 0;
    // writeFolderList of the names' line forms (app/NameForm.h), which a store may make as it keeps them.
    virtual void writeFolderNames(const std::string& number, const std::vector<std::string>& names);
    // That list read back, as a view text (every line break CR LF).
    virtual std::string readFolderList(const std::string& number) = 0;
    // The same text, in `storage` or wherever the store keeps it, valid until the store is next written.
    virtual std::string_view peekFolderList(const std::string& number, std::string& storage);
    // True for a store whose peekFolderList may be called on several threads at once while nothing writes.
    virtual bool peeksFromAnyThread() const { return false; }
    // Nothing of this run reads the per-folder lists again: a store that holds them in memory lets them go.
    virtual void dropFolderLists() {}
    // A walk is about to write its per-folder lists, and has written the last of them (also when it stopped
    // early): a store that writes its files behind the operations begins with the lists handed over here.
    virtual void beginFolderLists() {}
    virtual void endFolderLists() {}
    // The structure copy of a structure list: a whole-text write.
    virtual void writeStructureCopy(std::string_view viewText) = 0;
    // The same with a text the caller no longer needs: a store that writes it later takes it over instead of
    // copying it. The text is left as it was when the write throws.
    virtual void takeStructureCopy(std::string&& viewText) { writeStructureCopy(viewText); }
    // False for a store that drops the structure copy: the full structure then need not hold the absolute
    // list it would copy.
    virtual bool keepsStructureCopy() const { return true; }
    // True for a store that writes the structure copy behind the operation and can make it there too:
    // takeStructureCopyMadeBy then takes a maker of the text instead of the text, and calls it once, on
    // the store's own thread, before this store's per-folder lists next change. `make` is left as it was
    // when the call throws.
    virtual bool makesStructureCopyBehind() const { return false; }
    virtual void takeStructureCopyMadeBy(std::function<std::string()>&& make) { takeStructureCopy(make()); }
};

// The store as files in a working folder (ending with "/"), asked for at every use: folder + "filetree.txt",
// folder + "system/" + number + ".txt" and folder + "system/filetree.txt". The list files are replaced whole;
// the per-folder lists, written by the thousand into a folder that belongs to the run, are written in place
// but never through a symbolic link. The store never creates the folders.
class FolderStore : public WorkingStore {
public:
    explicit FolderStore(std::function<std::string()> folder);
    explicit FolderStore(const std::string& folder);

    std::string folder() const { return folder_(); }
    std::string programListFile() const;
    std::string folderListFile(const std::string& number) const;
    std::string structureCopyFile() const;

    void writeProgramList(std::string_view viewText) override;
    void writeFolderList(const std::string& number, const std::vector<std::string>& entries) override;
    std::string readFolderList(const std::string& number) override;
    void writeStructureCopy(std::string_view viewText) override;

private:
    std::function<std::string()> folder_;
};

// Where the windows keep their working files at this moment: the program folder where the user may write
// there and a "system/" stands in it (a build tree, a portable copy); otherwise the user's own folder
// userStateFolder(), made with its "system/" on first use (the program folder when there is no home).
std::string windowsWorkingFolder();
// platform::userStateFolder(): $XDG_STATE_HOME/orvista/ or ~/.local/state/orvista/; on Windows
// %LOCALAPPDATA%\orvista\.
std::string userStateFolder();

// A working folder of this run alone under the temporary folder, with its "system/", removed with all it
// holds when the object ends. Throws "Cannot create file ..." when it cannot be made.
class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace orv
