// The result the page shows: its five fields in the page state, and their value when nothing is
// being calculated.

/** The five result fields of the page state. */
export interface ResultFields {
  displayedResult: string;
  canonicalResult: string;
  copyableResult: string;
  resultExact: boolean;
  resultRounded: boolean;
}

/** The display when nothing is being calculated. */
export const IDLE_RESULT: Readonly<ResultFields> = {
  displayedResult: '0',
  canonicalResult: '0',
  copyableResult: '0',
  resultExact: true,
  resultRounded: false,
};
