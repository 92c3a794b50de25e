# The warning set every target of the project builds clean with. Warnings
# become errors only when RVRESOURCE_WERROR asks for it (every preset, and so
# CI, does): a consumer's compiler may warn where ours does not, and that must
# not stop its build.
function(rv_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<BOOL:${RVRESOURCE_WERROR}>:-Werror>)
endfunction()
