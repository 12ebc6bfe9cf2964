// libtesmira.so is usable by a program that does not link the engine:
// it is loaded at run time and its functions are found by their names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tesmira/records.h"

namespace {

// Opens the library once per test. RTLD_NOW resolves every symbol at load, RTLD_LOCAL keeps its
// symbols out of the global scope, and the destructor closes only a handle that opened.
struct Library {
  void* handle = dlopen(TESMIRA_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (handle) dlclose(handle);
  }
};

TEST(SharedLibrary, ExportsTheModelInterfaceByName) {
  Library lib;
  // dlerror gives the loader's reason when the library fails to open.
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  using VersionFn = double (*)();
  auto design = reinterpret_cast<VersionFn>(dlsym(lib.handle, "GetDataDesignVersion"));
  auto version = reinterpret_cast<VersionFn>(dlsym(lib.handle, "GetVelnarVersion"));
  ASSERT_NE(design, nullptr);
  ASSERT_NE(version, nullptr);
  // Both version calls return plain doubles: 2.0 and 2.2.
  EXPECT_DOUBLE_EQ(design(), 2.0);
  EXPECT_DOUBLE_EQ(version(), 2.2);
}

TEST(SharedLibrary, StoreIsCalledByName) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  auto init = reinterpret_cast<TModelRecord* (*)()>(dlsym(lib.handle, "Init_Model_data"));
  auto end = reinterpret_cast<void (*)()>(dlsym(lib.handle, "End_model_data"));
  auto create =
      reinterpret_cast<int32_t (*)(const TExtendedRandomVariable*, TExtendedRandomVariable**,
                                   int32_t*)>(dlsym(lib.handle, "Create_extended_random_variable"));
  auto exists = reinterpret_cast<int32_t (*)(const char*)>(dlsym(lib.handle, "Variable_exists"));
  ASSERT_TRUE(init && end && create && exists);
  // The store must exist before a variable can be created.
  ASSERT_NE(init(), nullptr);
  TExtendedRandomVariable rv;
  std::memset(&rv, 0, sizeof rv);
  // The name is length-prefixed: the first byte holds 3, then abc follows.
  rv.distribution.name[0] = 3;
  std::memcpy(rv.distribution.name + 1, "abc", 3);
  rv.distribution.distType = DistNormal;
  TExtendedRandomVariable* out = nullptr;
  int32_t size = 0;
  // The first create returns index 1 and the record size 2176. The second, with the same name,
  // returns -1, minus the index that already holds it.
  EXPECT_EQ(create(&rv, &out, &size), 1);
  EXPECT_EQ(size, 2176);
  EXPECT_EQ(create(&rv, &out, &size), -1);
  // ABC finds abc, because lookup ignores case.
  EXPECT_EQ(exists("ABC"), 1);
  end();
}

TEST(SharedLibrary, ExportsNothingButTheInterface) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  // C++ symbols of the engine stay hidden.
  EXPECT_EQ(dlsym(lib.handle, "_ZN7tesmira6detail5dummyEv"), nullptr);
  EXPECT_EQ(dlsym(lib.handle, "_ZN7tesmira5ModelEv"), nullptr);  // tesmira::Model()
}

}  // namespace

// The report-data functions are found by name (no ordinals in ELF).
TEST(SharedLibrary, ReportDataIsCalledByName) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  const char* names[] = {"Rep_get_section_info", "Rep_get_table_info", "Rep_get_object_data"};
  for (const char* name : names) {
    auto fn = reinterpret_cast<int32_t (*)(void*)>(dlsym(lib.handle, name));
    ASSERT_NE(fn, nullptr) << name;
    // Each of these returns -1 for a null argument.
    EXPECT_EQ(fn(nullptr), -1) << name;
  }
  auto next = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(lib.handle, "Rep_get_next_section"));
  ASSERT_NE(next, nullptr);
  // From section 2 the next section is 5.
  EXPECT_EQ(next(2), 5);
}

// A caller of the library learns which objects a load that returned success
// could not read.
TEST(SharedLibrary, ALoadTellsWhatItCouldNotRead) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  // The lambda uses EXPECT rather than ASSERT, so every missing name is reported before the ASSERT
  // below stops the test.
  auto symbol = [&](const char* name) {
    void* p = dlsym(lib.handle, name);
    EXPECT_NE(p, nullptr) << name;
    return p;
  };
  auto initData = reinterpret_cast<bool (*)()>(symbol("Init_data"));
  auto endData = reinterpret_cast<void (*)()>(symbol("End_data"));
  auto create = reinterpret_cast<int32_t (*)(int32_t, const void*)>(symbol("Create_TSMObject"));
  auto write = reinterpret_cast<int32_t (*)(const char*)>(symbol("WriteTSMFile"));
  auto load = reinterpret_cast<int32_t (*)(const char*, int32_t)>(symbol("LoadTSMFile"));
  auto unreadCount = reinterpret_cast<int32_t (*)()>(symbol("GetUnreadObjectsNumber"));
  auto unread = reinterpret_cast<int32_t (*)(int32_t, char*)>(symbol("GetUnreadObject"));
  ASSERT_TRUE(initData && endData && create && write && load && unreadCount && unread);

  // The process id keeps parallel runs from sharing one file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("shared_library_unread_" + std::to_string(getpid()) + ".tsm"))
                               .string();
  ASSERT_TRUE(initData());
  for (const char* name : {"a", "b"}) {
    TExtendedRandomVariable rv;
    std::memset(&rv, 0, sizeof rv);
    rv.distribution.name[0] = 1;
    rv.distribution.name[1] = static_cast<unsigned char>(name[0]);
    rv.distribution.distType = DistNormal;
    rv.distribution.u.params[1] = 1.0;
    // Each object is created as kind 1 with a one-byte name, a and then b.
    ASSERT_GT(create(1, &rv), 0);
  }
  // Two objects are written.
  ASSERT_EQ(write(path.c_str()), 2);
  endData();
  // The second variable's distribution type out of its range.
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  int32_t second = 0;
  // The four bytes at this fixed offset are read as the second record's position in the file. The
  // byte 33 past that position is then set to 99.
  std::memcpy(&second, bytes.data() + 466 + 23 + 10, 4);
  bytes[static_cast<std::size_t>(second) + 33] = 99;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

  ASSERT_TRUE(initData());
  // The load still reports two objects and succeeds, yet counts one object it could not read.
  EXPECT_EQ(load(path.c_str(), 0), 2);
  EXPECT_EQ(unreadCount(), 1);
  char name[256];
  // Unread objects are numbered from 1, and the first is b. Asking past the count returns 0 and an
  // empty name.
  EXPECT_EQ(unread(1, name), 1);
  EXPECT_STREQ(name, "b");
  EXPECT_EQ(unread(2, name), 0);
  EXPECT_STREQ(name, "");
  endData();
  std::filesystem::remove(path);
}
