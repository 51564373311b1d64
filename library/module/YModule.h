#pragma once

#include "core/strings/YString.h"
#include "io/streams/YFileStream.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The framework's per-product object inside the process: one exists for every product name with
// at least one live plug-in instance. It carries the product's name, the path of the library file
// it was loaded from, the names of its data and documents folders and the references of the
// plug-in instances. Constructing one starts the framework's services and destroying one stops
// them; both happen only under the module-map lock (YModuleGetOrCreate, YModuleDecRef), on the
// host thread that creates or deletes a plug-in instance. The product derives its own kind.
class YModule
{
public:
    // Starts the framework's services in their order (see YFrameworkStartup.cpp). Raises
    // "WinSock could not be initialized." (code 512) when the sockets do not start, and passes
    // on a failure of the shared resources' load; nothing is left to tear down then.
    YModule();
    // Stops the services the constructor started; never throws.
    virtual ~YModule();
    YModule(const YModule&) = delete;
    YModule& operator=(const YModule&) = delete;

    // Replaces the product name (the module map's key).
    virtual void SetName(const YString& newName);
    // Resolves the library path, names the data folder after the library file unless the product
    // named it already, and loads the "yrf" resource-library file beside the library when the
    // shared resource library holds nothing yet. Lets no exception out.
    virtual void Initialize();
    // The fourth operation of every module kind: an extension code for module kinds that carry
    // more than the framework's services. The plain module, the GUI module and the product's
    // module carry nothing more and answer 0.
    virtual int32_t GetExtensionCode() const { return 0; }

    // Takes one reference for a plug-in instance; give it back with YModuleDecRef.
    void AddRef() noexcept { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    int32_t GetReferenceCount() const noexcept { return referenceCount.load(std::memory_order_acquire); }

    const YString& GetName() const noexcept { return name; }
    // The absolute path of the library file, "/" separators; empty before Initialize.
    const YString& GetLibraryPath() const noexcept { return libraryPath; }
    // The per-product data folder's name: the library's file name without its extension, unless
    // the product set another before Initialize ran.
    const YString& GetDataFolderName() const noexcept { return dataFolderName; }
    void SetDataFolderName(const YString& folderName) { dataFolderName = folderName; }
    // The data paths below the vendor folder (see YDataFolders); the file forms use this module's
    // data folder. They raise when the folder cannot be resolved.
    static YString GetDataPath_User(const YString& relativePath, bool fallBackToGlobal);
    static YString GetDataPath_Global(const YString& relativePath);
    YString GetDataPath_File_User(const YString& fileName, bool copyFromGlobal) const;
    YString GetDataPath_File_Global(const YString& fileName) const;
    // The documents folder's name: "Doc" for a plain module.
    const YString& GetDocumentsFolderName() const noexcept { return documentsFolderName; }
    // The type name of the product's top-level plug-in (its settings folder); set when the
    // plug-in defines its parameters.
    const YString& GetPluginTypeName() const noexcept { return pluginTypeName; }
    void SetPluginTypeName(const YString& typeName) { pluginTypeName = typeName; }
    // The system's identifier of the thread that constructed the module.
    uint32_t GetCreatingThread() const noexcept { return creatingThread; }
    // Reads the process's standard input and writes its standard output.
    YConsoleStream& GetConsole() noexcept { return console; }

protected:
    // For product kinds with a folder of their own ("DocEffects").
    void SetDocumentsFolderName(const YString& folderName) { documentsFolderName = folderName; }

private:
    friend void YModuleDecRef(YModule* module) noexcept;

    // The steps of the constructor and the destructor.
    void StartFramework();
    void StopFramework() noexcept;

    std::atomic<int32_t> referenceCount{0};
    YString name;
    YString libraryPath;
    YString dataFolderName;
    uint32_t creatingThread = 0;
    YConsoleStream console;
    YString documentsFolderName;
    YString pluginTypeName;
    // Whether this module counts as a user of the FreeType library, so that its teardown gives
    // back exactly what its start-up took.
    bool countsFreeType = false;
};

// Finds the module of the product in the process's module map, or creates, inserts and
// initialises it, all under the module-map lock, so that a second caller waits until the first
// module is complete. The first module of the process starts the framework. Takes no reference.
// Raises what the module's construction raises; the map is then unchanged.
YModule* YModuleGetOrCreate(const YString& productName);
// The same, with a copy of the name.
YModule* YModuleFindOrCreate(const YString& productName);
// Finds or creates the module and takes one reference on it before the module-map lock is let
// go, so that no other instance's last release can delete it in between. The plug-in instance
// that is being created owns this reference and gives it back with YModuleDecRef.
YModule* YModuleAcquire(const YString& productName);
// Gives one reference back. The last one removes the module from the map and deletes it (which
// stops its services) and, when no module is left, releases the shared resources; all under the
// module-map lock. Never throws; null is ignored.
void YModuleDecRef(YModule* module) noexcept;

// The number of modules in the map.
int32_t YModuleCount();

} // namespace corvale
