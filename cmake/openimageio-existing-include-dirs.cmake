# Loads OpenImageIO's CMake package and drops the include folders its library target names
# that do not exist. Debian 12's package names /usr/include/opencv4, which exists only with
# OpenCV's headers installed, and CMake refuses to link a target that names a missing folder.
# Included by OSL's configure (as CMAKE_PROJECT_OSL_INCLUDE) and by our build before it finds
# OSL, whose targets link OpenImageIO::OpenImageIO; the package's later loads keep the target.
find_package(OpenImageIO CONFIG REQUIRED)
foreach (property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
    get_target_property(folders OpenImageIO::OpenImageIO ${property})
    if (folders)
        set(existing_folders)
        foreach (folder IN LISTS folders)
            if (EXISTS "${folder}")
                list(APPEND existing_folders "${folder}")
            endif ()
        endforeach ()
        set_target_properties(OpenImageIO::OpenImageIO PROPERTIES ${property} "${existing_folders}")
    endif ()
endforeach ()
