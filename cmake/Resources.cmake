# Embeds every built-in asset resources/<kind>-<id>.<ext> into the executable as a byte array.
file(GLOB VUNT_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*-*.*)
set(VUNT_RESOURCE_CPP ${CMAKE_BINARY_DIR}/generated/BuiltInResources.cpp)
add_custom_command(
  OUTPUT ${VUNT_RESOURCE_CPP}
  COMMAND ${CMAKE_COMMAND} -DOUT=${VUNT_RESOURCE_CPP} "-DFILES=${VUNT_RESOURCE_FILES}"
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
  DEPENDS ${VUNT_RESOURCE_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
  COMMENT "Embedding built-in resources" VERBATIM)
add_library(vunt_resources STATIC ${VUNT_RESOURCE_CPP} ${CMAKE_SOURCE_DIR}/src/resources/BuiltIn.cpp)
vunt_core_target(vunt_resources)
