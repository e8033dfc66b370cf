# The installed station: one folder that holds the program, its three libraries, the five
# language catalogues, Kelvane.xml and log.cfg, as the program expects to find them beside
# itself. `cmake --install BUILD --prefix FOLDER` lays it out; the program finds its
# libraries through the RPATH $ORIGIN, so the folder can be moved as a whole.
# ethernet_link.cfg names the host of one site, so it is written by whoever sets the station up
# (scripts/run writes one that points at the local host).

set(KELVANE_STATION_LIBRARIES Tholm64 strova64 Peltra64)

foreach(library IN LISTS KELVANE_STATION_LIBRARIES)
    set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${library} LIBRARY DESTINATION . NAMELINK_SKIP)
endforeach()

if(TARGET Kelvane)
    set_target_properties(Kelvane PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS Kelvane RUNTIME DESTINATION .)
endif()

foreach(tag en-us de-de es-es pt-br zh-cn)
    install(FILES ${PROJECT_SOURCE_DIR}/station/ui/language/catalogues/Kelvane-${tag}.json
        DESTINATION .)
endforeach()

# The configuration the station runs on: the default image geometry (96 PPI, 24-inch images),
# the camera's exposure, the serial ports of the two cameras, and AVI recording allowed (it
# happens only once the operator also switches it on in the options). The reader takes the
# file to begin and end with the root element's tags exactly, so nothing follows the end tag.
set(KELVANE_STATION_XML [=[
<Kelvane>
    <Encoder>
        <PPI>96</PPI>
        <ImageInches>24</ImageInches>
        <Standard>True</Standard>
        <ResReductionFactor>1</ResReductionFactor>
    </Encoder>
    <Camera>
        <ExposureTime>22.0</ExposureTime>
    </Camera>
    <COMPorts>
        <Camera1>1</Camera1>
        <Camera2>2</Camera2>
    </COMPorts>
    <Video>
        <Enable>True</Enable>
    </Video>
</Kelvane>]=])
string(STRIP "${KELVANE_STATION_XML}" KELVANE_STATION_XML)
file(WRITE ${PROJECT_BINARY_DIR}/station/Kelvane.xml "${KELVANE_STATION_XML}")

# log.cfg is one byte; 1 keeps each acquisition's data log.
string(ASCII 1 KELVANE_KEEP_DATA_LOG)
file(WRITE ${PROJECT_BINARY_DIR}/station/log.cfg "${KELVANE_KEEP_DATA_LOG}")

install(FILES ${PROJECT_BINARY_DIR}/station/Kelvane.xml ${PROJECT_BINARY_DIR}/station/log.cfg
    DESTINATION .)
