// A front-end test program's offline machine root with the menus' picture
// folder (FileLoc) pointed into it, the data folders its screens write to
// made, and stand-in pictures of one colour written where the screens load
// them. A test program derives when its screens need pictures:
//   class Env : public menu_test::MenuRootEnvironment {
//   public:
//       Env() : MenuRootEnvironment("korba-lock", {"/var/config"}) { }
//       void Prepare() override { menu_test::WriteMenuPicture("main/sides", 119, 307); }
//   };
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "OfflineRootEnvironment.h"
#include "SolidPicture.h"
#include "kglob.h"

namespace menu_test {

// A picture named as the screens load it (under FileLoc, without ".pcx").
inline void WriteMenuPicture(const std::string& name, int w, int h, int r, int g, int b)
{
    const std::string path = std::string(FileLoc) + name + ".pcx";
    ASSERT_TRUE(testsupport::WriteSolidPcx(path, w, h, r, g, b)) << path;
}

class MenuRootEnvironment : public testsupport::OfflineRootEnvironment {
public:
    // folders: machine paths made before Prepare().
    MenuRootEnvironment(const char* prefix, std::initializer_list<const char*> folders = {})
        : OfflineRootEnvironment(prefix), folders_(folders)
    {
    }
    void SetUp() override
    {
        OfflineRootEnvironment::SetUp();
        MachinePathInto(machine::kMenuGraphicsFolder, FileLoc, FILE_LOC_SIZE);
        for (const char* f : folders_) ASSERT_TRUE(MakeFolders(MachinePath(f))) << f;
        Prepare();
    }

protected:
    // The program's own pictures and files, written once for all its tests.
    virtual void Prepare() { }

private:
    std::vector<const char*> folders_;
};

} // namespace menu_test
