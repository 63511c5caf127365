// What the front-desk clerk reads when a read fails: one sentence per code
// the reader service or the client can give, saying what to do next, in
// English (ERROR_WORDS) and in Chinese (ERROR_WORDS_ZH).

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

/** The same sentences in Chinese, by the same codes. */
export const ERROR_WORDS_ZH = Object.freeze({
  // The library's status names.
  NoModule: '本机未安装读卡器软件。请联系 IT 支持。',
  NoEntryPoint: '本机的读卡器软件版本过旧。请联系 IT 支持。',
  PortClosed: '读卡器未连接。请检查连接线，然后再按“读卡”。',
  ModuleRefused: '读卡器未能读出此证件。请拿起证件，重新平放在读卡器上，再按“读卡”。',
  SecurityModuleNotReady: '读卡器尚未就绪。请拔下读卡器，重新插上，再按“读卡”。',
  NoCardKind: '本前台无法读取此类证件：请使用居民身份证、外国人永久居留身份证或港澳台居民居住证。',
  PhotoNotDecoded: '证件已读出，但照片无法显示。请再按“读卡”；如仍失败，请联系 IT 支持。',
  BadBuffer: '读卡器软件内部出错。请再按“读卡”；如仍失败，请联系 IT 支持。',
  FileNotWritten: '证件已读出，但无法保存在本机。请联系 IT 支持。',
  BadOption: '读卡服务的设置有误。请联系 IT 支持。',
  NoContent: '尚未读过证件。请把证件放在读卡器上，再按“读卡”。',
  NoField: '此证件没有这一项信息；其他信息照常读取。',
  NoReader: '未找到读卡器。请检查读卡器是否已插好，然后再按“读卡”。',
  FileNotDeleted: '无法删除本机上一次读卡留下的文件。请联系 IT 支持。',
  BadArgument: '读卡服务收到了无法理解的请求。请联系 IT 支持。',
  // The service's own codes.
  NoCard: '读卡器上没有证件。请把宾客的证件平放在读卡器上。',
  Busy: '读卡器正忙于另一次读卡。请稍候，再按“读卡”。',
  ReaderUnavailable: '读卡器不可用。请检查读卡器是否已插好；如仍失败，请联系 IT 支持。',
  ReaderFault: '读卡器在读卡时停止工作，正在重新启动。请稍候几秒，再按“读卡”。',
  ForbiddenOrigin: '读卡服务不允许本页面使用。请联系 IT 支持开通。',
  ForbiddenHost: '读卡服务拒绝了本页面的地址。请联系 IT 支持。',
  BadRequest: '本页面与读卡服务无法互相理解。请联系 IT 支持。',
  NotFound: '本机读卡服务的版本与本页面不符。请联系 IT 支持。',
  MethodNotAllowed: '本页面与读卡服务无法互相理解。请联系 IT 支持。',
  TooLarge: '本页面一次向读卡服务发送的内容过多。请联系 IT 支持。',
  // The client's own codes.
  ServiceUnreachable: '本机读卡服务未运行，或不允许本页面使用。请启动读卡服务，或联系 IT 支持。',
  BadResponse: '读卡服务的回答本页面无法理解。请联系 IT 支持。',
});

const FALLBACK = 'The card could not be read. Press Read again; if it keeps failing, call IT support.';
const FALLBACK_ZH = '未能读出证件。请再按“读卡”；如仍失败，请联系 IT 支持。';

/**
 * The clerk's sentence for a failure, in English or in Chinese. ReaderUnavailable
 * is said by the library status behind it where there is one.
 * @param {{code?: string, libraryStatus?: string|null}} error
 * @param {'en'|'zh'} [lang] default English
 */
export function describeError(error, lang = 'en') {
  const words = lang === 'zh' ? ERROR_WORDS_ZH : ERROR_WORDS;
  const code = error && typeof error.code === 'string' ? error.code : '';
  if (code === 'ReaderUnavailable' && error.libraryStatus && Object.hasOwn(words, error.libraryStatus)) {
    return words[error.libraryStatus];
  }
  if (Object.hasOwn(words, code)) return words[code];
  // A code with English words only (added later) is said in English rather than not at all.
  if (Object.hasOwn(ERROR_WORDS, code)) return ERROR_WORDS[code];
  return lang === 'zh' ? FALLBACK_ZH : FALLBACK;
}
