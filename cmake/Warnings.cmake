# Warning and sanitizer flags shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
if(ONDALINE_WERROR)
    add_compile_options(-Werror)
endif()
if(ONDALINE_SANITIZE)
    # GCC's `undefined` leaves out float-cast-overflow: a script number like 1e308 turned into an
    # integer coordinate or pixel would pass unseen without it.
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
