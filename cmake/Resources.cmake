# Embeds every built-in asset resources/<kind>-<id>.<ext> into the executable as a byte array.
file(GLOB VUNT_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*-*.*)
# The message catalogs, compiled from po/LANGUAGE.po and embedded as catalog-ID.mo (the ids are
# common/Translate.cpp's), so that a program finds its texts wherever it is copied.
find_program(VUNT_MSGFMT msgfmt REQUIRED)
set(VUNT_CATALOGS en 1)
set(VUNT_CATALOG_FILES "")
while(VUNT_CATALOGS)
  list(POP_FRONT VUNT_CATALOGS language id)
  set(mo ${CMAKE_BINARY_DIR}/generated/catalog-${id}.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${VUNT_MSGFMT} --check -o ${mo} ${CMAKE_SOURCE_DIR}/po/${language}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po
    COMMENT "Compiling the ${language} message catalog" VERBATIM)
  list(APPEND VUNT_CATALOG_FILES ${mo})
  set(VUNT_CATALOG_${language} ${mo})
endwhile()
list(APPEND VUNT_RESOURCE_FILES ${VUNT_CATALOG_FILES})
set(VUNT_RESOURCE_CPP ${CMAKE_BINARY_DIR}/generated/BuiltInResources.cpp)
add_custom_command(
  OUTPUT ${VUNT_RESOURCE_CPP}
  COMMAND ${CMAKE_COMMAND} -DOUT=${VUNT_RESOURCE_CPP} "-DFILES=${VUNT_RESOURCE_FILES}"
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
  DEPENDS ${VUNT_RESOURCE_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
  COMMENT "Embedding built-in resources" VERBATIM)
add_library(vunt_resources STATIC ${VUNT_RESOURCE_CPP} ${CMAKE_SOURCE_DIR}/src/resources/BuiltIn.cpp)
vunt_core_target(vunt_resources)
