// The object model: interface ids and the IrvUnknown base of every interface.
//
// Every object the library hands out is reached through an abstract interface
// derived from IrvUnknown. There is no reference counting: Release destroys the
// object at once (the resource service alone ignores it), and the caller must
// not use the pointer afterwards. Interfaces declare no virtual destructor,
// because the slot order of every interface is part of the binary contract.
//
// Example:
//
//   void* object = nullptr;
//   if (unknown->QueryInterface(NrvCore::IID_IrvUnknown, &object) == 0) {
//     // object is the object's primary interface pointer
//   }
#ifndef RVRESOURCE_UNKNOWN_H_
#define RVRESOURCE_UNKNOWN_H_

#include <cstdint>

namespace NrvCore {

// A 16-byte interface id, compared byte for byte.
struct RvGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

constexpr bool operator==(const RvGuid& a, const RvGuid& b) noexcept {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

constexpr bool operator!=(const RvGuid& a, const RvGuid& b) noexcept { return !(a == b); }

// {000000E9-0001-0001-0000-000000000001}
inline constexpr RvGuid IID_IrvUnknown = {
    0x000000E9, 0x0001, 0x0001, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

class IrvUnknown {
 public:
  // Stores the object's primary interface pointer in *object and returns 0
  // when the object answers to iid; otherwise returns RES_E_NO_INTERFACE and
  // leaves *object unchanged. A null object gives the class's null-pointer code.
  virtual int32_t QueryInterface(const RvGuid& iid, void** object) = 0;
  // Destroys the object (and what it owns) at once; returns 0.
  virtual int32_t Release() = 0;

 protected:
  ~IrvUnknown() = default;
};

}  // namespace NrvCore

namespace NrvResource {

// {F5E8E78E-2938-42B1-8249-704815646B89}
inline constexpr NrvCore::RvGuid IID_IrvResourceApplication = {
    0xF5E8E78E, 0x2938, 0x42B1, {0x82, 0x49, 0x70, 0x48, 0x15, 0x64, 0x6B, 0x89}};

// {53668555-5604-473D-8949-EA1ED8E95109}
inline constexpr NrvCore::RvGuid IID_IrvResourceService = {
    0x53668555, 0x5604, 0x473D, {0x89, 0x49, 0xEA, 0x1E, 0xD8, 0xE9, 0x51, 0x09}};

}  // namespace NrvResource

#endif  // RVRESOURCE_UNKNOWN_H_
