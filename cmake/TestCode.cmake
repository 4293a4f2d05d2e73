# Test code (suites, doubles, emulators, test tools) compiles at -Og: it is most of
# what a build with tests compiles, and checks the product rather than being timed.
# The product's libraries and programs it links keep the build type's optimisation;
# a Debug build stays at -O0. Included by the folders that hold only test targets.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Og>)
