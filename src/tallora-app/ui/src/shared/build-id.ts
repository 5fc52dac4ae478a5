// The identity of this build of the pages, as written to "/build-info.json".

/** Version, revision, fingerprint and build time in one text. */
export const BUILD_ID: string = __TALLORA_BUILD_ID__;
