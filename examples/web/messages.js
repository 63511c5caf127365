// What the front-desk clerk reads when a read fails: one sentence per code
// the reader service or the client can give, saying what to do next.

/** Sentences by code: the library's status names, the service's own codes, the client's. */
export const ERROR_WORDS = Object.freeze({
  // The library's status names.
  NoModule: 'The card reader software is not installed on this PC. Please call IT support.',
  NoEntryPoint: 'The card reader software on this PC is too old for this. Please call IT support.',
  PortClosed: 'The card reader is not connected. Check its cable, then press Read again.',
  ModuleRefused: 'The reader could not read the card. Lift the card, lay it flat on the reader again and press Read.',
  SecurityModuleNotReady: 'The card reader is not ready. Unplug it, plug it in again and press Read.',
  NoCardKind: 'This card is not one this desk can read: use a resident identity card, a permanent-resident card or a residence permit.',
  PhotoNotDecoded: 'The card was read but its photo could not be shown. Press Read again; if it keeps failing, call IT support.',
  BadBuffer: 'The card reader software failed inside. Press Read again; if it keeps failing, call IT support.',
  FileNotWritten: 'The card was read but could not be saved on this PC. Please call IT support.',
  BadOption: 'The card reader service is set up wrongly. Please call IT support.',
  NoContent: 'No card has been read yet. Lay the card on the reader and press Read.',
  NoField: 'This card does not carry that detail; the other details are read as usual.',
  NoReader: 'No card reader was found. Check that it is plugged in, then press Read again.',
  FileNotDeleted: 'A file of an earlier read could not be removed from this PC. Please call IT support.',
  BadArgument: 'The card reader service was asked something it does not understand. Please call IT support.',
  // The service's own codes.
  NoCard: 'There is no card on the reader. Lay the guest\'s card flat on the reader.',
  Busy: 'The reader is busy with another read. Wait a moment, then press Read again.',
  ReaderUnavailable: 'The card reader is not available. Check that it is plugged in; if it still fails, call IT support.',
  ReaderFault: 'The card reader stopped working during the read and is being restarted. Wait a few seconds, then press Read again.',
  ForbiddenOrigin: 'The card reader service does not allow this page. Please call IT support to allow it.',
  ForbiddenHost: 'The card reader service refused this page\'s address. Please call IT support.',
  BadRequest: 'The page and the card reader service do not understand each other. Please call IT support.',
  NotFound: 'The card reader service on this PC is of another version than this page. Please call IT support.',
  MethodNotAllowed: 'The page and the card reader service do not understand each other. Please call IT support.',
  TooLarge: 'The page sent the card reader service too much at once. Please call IT support.',
  // The client's own codes.
  ServiceUnreachable: 'The card reader service is not running on this PC, or it does not allow this page. Start it, or call IT support.',
  BadResponse: 'The card reader service gave an answer this page does not understand. Please call IT support.',
});

const FALLBACK = 'The card could not be read. Press Read again; if it keeps failing, call IT support.';

/**
 * The clerk's sentence for a failure. ReaderUnavailable is said by the
 * library status behind it where there is one.
 * @param {{code?: string, libraryStatus?: string|null}} error
 */
export function describeError(error) {
  const code = error && typeof error.code === 'string' ? error.code : '';
  if (code === 'ReaderUnavailable' && error.libraryStatus && Object.hasOwn(ERROR_WORDS, error.libraryStatus)) {
    return ERROR_WORDS[error.libraryStatus];
  }
  return Object.hasOwn(ERROR_WORDS, code) ? ERROR_WORDS[code] : FALLBACK;
}
