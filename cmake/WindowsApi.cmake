# rv_use_windows_api(target scope): how every target that includes
# <windows.h> sees it — without its rarely used parts, without the min and
# max macros (which break std::min and std::numeric_limits<T>::max) and with
# the wide names. Nothing on other systems. Files include <windows.h> under
# #ifdef _WIN32 and rely on these definitions, so there is one place that
# says how.
function(rv_use_windows_api target scope)
  if(WIN32)
    target_compile_definitions(${target} ${scope}
      WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
  endif()
endfunction()
