// DirectInput8Create and CreateDevice: versions, interfaces, aggregation, faults, references.
#include "DInputFixture.h"
#include "dinput8/DataFormat.h"

namespace dinput8test {
namespace {

// Checks how DirectInput8Create and CreateDevice answer good and bad requests on the headless
// host, and who keeps whom alive afterwards. Failures are scripted by name through
// headless::SetFault, and output pointers often start as junk so that a call which forgets to
// clear them is noticed. The device tests share the DInputFixture.h fixture and its input_ object.
// The last test checks the layout of the standard data formats.
const IUnknown* kSomeOuter = reinterpret_cast<const IUnknown*>(uintptr_t(0x1000));

TEST(DirectInput8Create, ChecksVersionInterfaceAndAggregation) {
  headless::Reset();
  struct Case {
    const char* what;
    // Only 0x0800 is accepted. Zero, anything lower and anything higher each have their own error
    // code, and 0x07FF and 0x0801 pin the two borders.
    DWORD version;
    const IID* iid;
    // When set, a made-up outer pointer is passed. It points to no object, so the call must refuse
    // it without using it.
    bool outer;
    HRESULT expected;
  };
  const Case cases[] = {
      {"the program's call", 0x0800, &IID_IDirectInput8A, false, DI_OK},
      {"no version", 0, &IID_IDirectInput8A, false, DIERR_NOTINITIALIZED},
      {"DirectX 7", 0x0700, &IID_IDirectInput8A, false, DIERR_BETADIRECTINPUTVERSION},
      {"one below", 0x07FF, &IID_IDirectInput8A, false, DIERR_BETADIRECTINPUTVERSION},
      {"newer", 0x0801, &IID_IDirectInput8A, false, DIERR_OLDDIRECTINPUTVERSION},
      {"device interface", 0x0800, &IID_IDirectInputDevice8A, false, DIERR_NOINTERFACE},
      {"IUnknown", 0x0800, &IID_IUnknown, false, DIERR_NOINTERFACE},
      {"aggregation", 0x0800, &IID_IDirectInput8A, true, DIERR_NOAGGREGATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* out = reinterpret_cast<void*>(uintptr_t(0xDEAD));
    HRESULT hr = DirectInput8Create(GetModuleHandleA(nullptr), c.version, *c.iid, &out,
                                    c.outer ? const_cast<IUnknown*>(kSomeOuter) : nullptr);
    EXPECT_EQ(hr, c.expected);
    if (SUCCEEDED(hr)) {
      ASSERT_NE(out, nullptr);
      // The count must drop straight to zero, so creation hands out exactly one reference.
      EXPECT_EQ(static_cast<IDirectInput8A*>(out)->Release(), 0u);
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, nullptr, nullptr), E_POINTER);
}

TEST(DirectInput8Create, AScriptedFaultFailsIt) {
  headless::Reset();
  // The count of 1 makes one call fail, so the same call succeeds right after.
  headless::SetFault("DirectInput8Create", 1);
  void* out = nullptr;
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr), DIERR_GENERIC);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
  static_cast<IDirectInput8A*>(out)->Release();
}

using CreateDevice = DInputTest;

TEST_F(CreateDevice, MakesOnlyTheSystemMouseAndKeyboard) {
  IDirectInputDevice8A* d = reinterpret_cast<IDirectInputDevice8A*>(uintptr_t(0xDEAD));
  // GUID_XAxis names an axis, not a device, so it is not registered as one.
  EXPECT_EQ(input_->CreateDevice(GUID_XAxis, &d, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(input_->CreateDevice(GUID_SysMouse, nullptr, nullptr), E_POINTER);
  // The GUID is valid here, which leaves the outer pointer as the only reason to fail.
  EXPECT_EQ(input_->CreateDevice(GUID_SysMouse, &d, const_cast<IUnknown*>(kSomeOuter)), DIERR_NOAGGREGATION);
  EXPECT_NE(Mouse(), nullptr);
  EXPECT_NE(Keyboard(), nullptr);
}

TEST_F(CreateDevice, ScriptedFaultsFailOneDeviceKind) {
  struct Case {
    const char* fault;
    const GUID* failing;
    const GUID* working;
  };
  for (Case c : {Case{"CreateDevice.mouse", &GUID_SysMouse, &GUID_SysKeyboard},
                 Case{"CreateDevice.keyboard", &GUID_SysKeyboard, &GUID_SysMouse}}) {
    SCOPED_TRACE(c.fault);
    headless::SetFault(c.fault);
    IDirectInputDevice8A* d = reinterpret_cast<IDirectInputDevice8A*>(uintptr_t(0xDEAD));
    EXPECT_EQ(input_->CreateDevice(*c.failing, &d, nullptr), DIERR_GENERIC);
    EXPECT_EQ(d, nullptr);
    EXPECT_NE(Make(*c.working), nullptr);
    // Clears the fault before the next round, whose working device is the kind that has just
    // failed.
    headless::SetFault(c.fault, 0);
  }
}

TEST_F(CreateDevice, DevicesKeepTheirDirectInputObjectAlive) {
  IDirectInputDevice8A* mouse = Mouse();
  IUnknown* unknown = nullptr;
  ASSERT_EQ(mouse->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(mouse));
  // One reference remains, the one the mouse was created with.
  EXPECT_EQ(unknown->Release(), 1u);
  void* other = reinterpret_cast<void*>(uintptr_t(0xDEAD));
  EXPECT_EQ(mouse->QueryInterface(IID_IDirectInput8A, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);

  // The object goes only with its last device; the device still works meanwhile.
  EXPECT_EQ(input_->Release(), 1u);
  input_ = nullptr;
  // The format comes first because DirectInput refuses to acquire a device that has none.
  EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
  EXPECT_EQ(mouse->Acquire(), DI_OK);
}

TEST(StandardFormats, HaveTheWindowsSizesAndObjectLists) {
  // Three 4-byte axes and 4 button bytes make 16; the second structure has 8 button bytes and
  // makes 20. Counting axes and buttons gives the 7 and 11 objects expected below.
  EXPECT_EQ(sizeof(DIMOUSESTATE), 16u);
  EXPECT_EQ(sizeof(DIMOUSESTATE2), 20u);
  struct Case {
    const DIDATAFORMAT* format;
    DWORD size, objects;
  };
  for (Case c : {Case{&c_dfDIMouse, 16, 7}, Case{&c_dfDIMouse2, 20, 11}, Case{&c_dfDIKeyboard, 256, 256}}) {
    EXPECT_EQ(c.format->dwSize, sizeof(DIDATAFORMAT));
    EXPECT_EQ(c.format->dwObjSize, sizeof(DIOBJECTDATAFORMAT));
    EXPECT_EQ(c.format->dwDataSize, c.size);
    EXPECT_EQ(c.format->dwNumObjs, c.objects);
    // An offset at or past the data size would place an object outside the caller's state buffer.
    for (DWORD i = 0; i < c.format->dwNumObjs; ++i) EXPECT_LT(c.format->rgodf[i].dwOfs, c.size);
  }
  EXPECT_EQ(c_dfDIMouse.dwFlags, DWORD(DIDF_RELAXIS));
  // In the keyboard format a key's DIK code is both its byte offset and its instance number, so
  // state can be indexed by the code directly.
  EXPECT_EQ(c_dfDIKeyboard.rgodf[DIK_UP].dwOfs, DWORD(DIK_UP));
  EXPECT_EQ(DIDFT_GETINSTANCE(c_dfDIKeyboard.rgodf[DIK_UP].dwType), DIK_UP);
}

}  // namespace
}  // namespace dinput8test
