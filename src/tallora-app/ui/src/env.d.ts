/** The build record's `id`, fixed when the pages are built. */
declare const __TALLORA_BUILD_ID__: string;
