#pragma once

#include <string>

#include "test_support/temporary_folder.h"

namespace quillpost::testing {

// A temporary home whose configuration and data folders the store uses while the object lives:
// the store looks its folders up on every call. The configuration folder may be given, for a
// store on a file system of the test's own.
class StoreHome {
  public:
    StoreHome();
    explicit StoreHome(const std::string& configFolder);

    std::string ConfigFolder() const { return config_; }
    std::string StorePath() const { return config_ + "/Kestrova.ini"; }
    std::string KeyFolder() const { return folder_.PathOf("data/Kestrova"); }

    // The names in the configuration folder besides the store's own file.
    std::string OtherFiles() const;

  private:
    TemporaryFolder folder_;
    std::string config_;
};

}  // namespace quillpost::testing
